// The fixed SQL that a widget's field names, aggregations and column names stand for:
// `monthExpression`, `yearExpression`, `labelExpression`, `groupKeyExpression`,
// `seriesGroupExpression`, `seriesGroupKey`, `aggregateExpression`, `columnExpression`,
// `tableGroupExpression` and `filterColumn`. No text of a configuration ever enters a statement's
// text: each name is looked up in these tables, and every value is bound as a parameter.
import { sql, type SQL } from "drizzle-orm";
import { categories, subCategories, transactions } from "@/storage/schema";
import type {
  AggregationFunction,
  FilterField,
  GroupByField,
  TableColumnName,
  TableField,
  XAxisField,
} from "./widget.type";

// Each function builds a new expression: the query builder keeps a result's decoder on the
// expression itself, so expressions are never shared between statements.

/** The day's month in local time, as "2025-02". */
export const monthExpression = (): SQL =>
  sql`strftime('%Y-%m', ${transactions.date}, 'unixepoch', 'localtime')`;

/** The day's year in local time, as "2025". */
export const yearExpression = (): SQL =>
  sql`strftime('%Y', ${transactions.date}, 'unixepoch', 'localtime')`;

/** What a field shows: an x-axis label or a slice label. "Date" shows the day's seconds. */
export function labelExpression(field: XAxisField): SQL {
  switch (field) {
    case "Date":
      return sql`${transactions.date}`;
    case "Month":
      return monthExpression();
    case "Year":
      return yearExpression();
    case "Category":
      return sql`${categories.name}`;
    case "Subcategory":
      return sql`${subCategories.name}`;
    case "Payee":
      return sql`${transactions.payee}`;
  }
}

/**
 * What a field groups by: its label, except that categories and sub-categories group by
 * identifier, so two of one name stay two groups.
 */
export function groupKeyExpression(field: XAxisField): SQL {
  switch (field) {
    case "Category":
      return sql`${transactions.categoryId}`;
    case "Subcategory":
      return sql`${transactions.subCategoryId}`;
    default:
      return labelExpression(field);
  }
}

/** The label of a chart's series. */
export const seriesGroupExpression = (field: GroupByField): SQL =>
  labelExpression(field);

/** What a chart's series group by. */
export const seriesGroupKey = (field: GroupByField): SQL =>
  groupKeyExpression(field);

/** An aggregation over the amounts, taken over their absolute values when `absolute` is set. */
export function aggregateExpression(
  aggregation: AggregationFunction,
  absolute: boolean,
): SQL {
  const amount = absolute
    ? sql`abs(${transactions.amount})`
    : sql`${transactions.amount}`;
  switch (aggregation) {
    case "Count":
      return sql`count(*)`;
    case "Sum":
      return sql`sum(${amount})`;
    case "Average":
      return sql`avg(${amount})`;
    case "Max":
      return sql`max(${amount})`;
    case "Min":
      return sql`min(${amount})`;
  }
}

/**
 * A table column or card value. `resultName` is set for the columns whose expression alone would
 * give a result column the name of another ("Day" reads the same column as "Date", and
 * "Category" and "Subcategory" are both a `name`): the select list names them so, and an order
 * term refers to them by that name.
 */
export interface ColumnExpression {
  expression: SQL;
  resultName?: string;
}

export function columnExpression(
  column: TableColumnName,
  absolute: boolean,
): ColumnExpression {
  switch (column) {
    case "Count":
    case "Sum":
    case "Average":
    case "Min":
    case "Max":
      return { expression: aggregateExpression(column, absolute) };
    case "Title":
      return { expression: sql`${transactions.title}` };
    case "Description":
      return { expression: sql`${transactions.description}` };
    case "Payee":
      return { expression: sql`${transactions.payee}` };
    case "Amount":
      // A row's own amount is shown signed, also when aggregates take absolute values.
      return { expression: sql`${transactions.amount}` };
    case "Balance":
      return { expression: sql`${transactions.balance}` };
    case "Day":
      return { expression: sql`${transactions.date}`, resultName: "Day" };
    case "Date":
      return {
        expression: sql`${transactions.date}`.mapWith(transactions.date),
      };
    case "Month":
      return { expression: monthExpression() };
    case "Year":
      return { expression: yearExpression() };
    case "Category":
      return { expression: sql`${categories.name}`, resultName: "Category" };
    case "Subcategory":
      return {
        expression: sql`${subCategories.name}`,
        resultName: "Subcategory",
      };
  }
}

/** What a table groups by for a group-by column. */
export function tableGroupExpression(column: TableField): SQL {
  switch (column) {
    case "Category":
      return sql`${transactions.categoryId}`;
    case "Subcategory":
      return sql`${transactions.subCategoryId}`;
    case "Day":
    case "Date":
      return sql`${transactions.date}`;
    case "Month":
      return monthExpression();
    case "Year":
      return yearExpression();
    case "Title":
      return sql`${transactions.title}`;
    case "Description":
      return sql`${transactions.description}`;
    case "Payee":
      return sql`${transactions.payee}`;
    case "Amount":
      return sql`${transactions.amount}`;
    case "Balance":
      return sql`${transactions.balance}`;
  }
}

/** The column a filter on a field compares. */
export function filterColumn(field: FilterField) {
  switch (field) {
    case "Title":
      return transactions.title;
    case "Description":
      return transactions.description;
    case "Payee":
      return transactions.payee;
    case "Amount":
      return transactions.amount;
    case "Date":
      return transactions.date;
    case "Category":
      return transactions.categoryId;
  }
}
