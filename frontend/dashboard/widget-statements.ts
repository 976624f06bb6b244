// A widget's statement and the shape of its answer: `buildTransactionQuery` and the loaders
// `loadSeriesData` (bar and line charts), `loadPieData`, `loadTableData` and `loadCardData`.
// Each counts the non-temporary transactions of one account.
import { eq, sql, type SQL } from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import { categories, subCategories, transactions } from "@/storage/schema";
import { toSeries, type SeriesData, type SeriesRow } from "./series-pivot";
import {
  aggregateExpression,
  columnExpression,
  groupKeyExpression,
  labelExpression,
  seriesGroupExpression,
  seriesGroupKey,
  tableGroupExpression,
} from "./widget-expressions";
import { applyWidgetFilters } from "./widget-filters";
import type {
  CardConfig,
  PieChartConfig,
  SeriesChartConfig,
  SortOrder,
  TableColumnName,
  TableConfig,
  WidgetFilter,
} from "./widget.type";

/** One term of a statement's order: an expression and its direction. */
export interface OrderEntry {
  expression: SQL;
  order: SortOrder;
}

type SelectList = Record<string, SQL | SQL.Aliased>;

// Rows without a value (no category, no payee) come last in either direction.
const orderTerm = ({ expression, order }: OrderEntry): SQL =>
  order === "Ascending"
    ? sql`${expression} asc nulls last`
    : sql`${expression} desc nulls last`;

/**
 * The select over the account's transactions joined with their category and sub-category,
 * restricted by the filters and ordered by `order`, first entry first. The caller may add a
 * grouping and a limit.
 */
export function buildTransactionQuery(
  db: AppDb,
  accountId: string,
  selectList: SelectList,
  filters: readonly WidgetFilter[],
  order: readonly OrderEntry[],
) {
  return db
    .select(selectList)
    .from(transactions)
    .leftJoin(categories, eq(categories.id, transactions.categoryId))
    .leftJoin(subCategories, eq(subCategories.id, transactions.subCategoryId))
    .where(applyWidgetFilters(filters, accountId))
    .orderBy(...order.map(orderTerm))
    .$dynamic();
}

/** A limit as its whole part; 0, and a limit below 1, mean none. */
export const wholeLimit = (limit: number): number => Math.trunc(limit);

/**
 * A bar or line chart's figures: one record per x-axis label, and the names of its series.
 * When the x axis and the series name the same field, each result column is named after its
 * member, since the two would otherwise answer under one name.
 */
export async function loadSeriesData(
  db: AppDb,
  accountId: string,
  config: SeriesChartConfig,
): Promise<SeriesData> {
  const label = labelExpression(config.xAxis);
  const grouping = config.groupBy?.field;
  const x = sql`ifnull(${label}, 'N/A')`;
  const y = aggregateExpression(
    config.aggregationOption,
    config.convertToAbsolute,
  );
  const series = grouping
    ? sql`ifnull(${seriesGroupExpression(grouping)}, 'N/A')`
    : sql`''`;
  const selectList: SelectList =
    grouping === config.xAxis
      ? { x: x.as("x"), y: y.as("y"), groupBy: series.as("groupBy") }
      : { x, y, groupBy: series };
  const rows = await buildTransactionQuery(
    db,
    accountId,
    selectList,
    config.filters,
    [{ expression: label, order: config.sortBy }],
  ).groupBy(
    groupKeyExpression(config.xAxis),
    ...(grouping ? [seriesGroupKey(grouping)] : []),
  );
  return toSeries(
    rows as SeriesRow[],
    grouping !== undefined,
    wholeLimit(config.limit),
  );
}

export interface PieSlice {
  /** The slice's label; for "Date" the day's seconds. */
  group: string | number;
  value: number;
}

/** A pie's slices, in order. */
export async function loadPieData(
  db: AppDb,
  accountId: string,
  config: PieChartConfig,
): Promise<PieSlice[]> {
  const label = labelExpression(config.groupByField);
  const query = buildTransactionQuery(
    db,
    accountId,
    {
      group: sql`ifnull(${label}, 'N/A')`,
      value: aggregateExpression(
        config.aggregationOption,
        config.convertToAbsolute,
      ),
    },
    config.filters,
    [{ expression: label, order: config.sortBy }],
  ).groupBy(groupKeyExpression(config.groupByField));
  const limit = wholeLimit(config.limit);
  const rows = await (limit > 0 ? query.limit(limit) : query);
  return rows.map((row) => ({
    group: row.group as string | number,
    value: Number(row.value),
  }));
}

/** A row of a table or a card, keyed by column name; "Date" is a point in time. */
export type WidgetRowValues = Partial<Record<TableColumnName, unknown>>;

const selected = (column: TableColumnName, absolute: boolean) => {
  const { expression, resultName } = columnExpression(column, absolute);
  return resultName ? expression.as(resultName) : expression;
};

const orderBy = (
  entries: readonly { column: TableColumnName; order: SortOrder }[],
  absolute: boolean,
): OrderEntry[] =>
  entries.map(({ column, order }) => {
    const { expression, resultName } = columnExpression(column, absolute);
    return {
      expression: resultName ? sql`${sql.identifier(resultName)}` : expression,
      order,
    };
  });

/**
 * A table's rows, each keyed by column name. Columns only sorted by are selected too, after the
 * shown ones.
 */
export async function loadTableData(
  db: AppDb,
  accountId: string,
  config: TableConfig,
): Promise<WidgetRowValues[]> {
  const absolute = config.convertToAbsolute;
  const names = [
    ...config.tableColumns.map((entry) => entry.column),
    ...config.sortByColumns.map((entry) => entry.column),
  ];
  const selectList = Object.fromEntries(
    [...new Set(names)].map((name) => [name, selected(name, absolute)]),
  );
  let query = buildTransactionQuery(
    db,
    accountId,
    selectList,
    config.filters,
    orderBy(config.sortByColumns, absolute),
  );
  if (config.groupByColumns.length > 0)
    query = query.groupBy(
      ...config.groupByColumns.map((entry) =>
        tableGroupExpression(entry.column),
      ),
    );
  const limit = wholeLimit(config.limit);
  if (limit > 0) query = query.limit(limit);
  return await query;
}

/**
 * A card's row: its `value`, then the columns it is sorted by; null when no row matches. The
 * value carries a result name of its own, since a sort column may read the same expression.
 */
export async function loadCardData(
  db: AppDb,
  accountId: string,
  config: CardConfig,
): Promise<(WidgetRowValues & { value: unknown }) | null> {
  const absolute = config.convertToAbsolute;
  const selectList: SelectList = {
    value: columnExpression(config.displayValue, absolute).expression.as(
      "value",
    ),
  };
  for (const { column } of config.sortByColumns)
    selectList[column] ??= selected(column, absolute);
  const [row] = await buildTransactionQuery(
    db,
    accountId,
    selectList,
    config.filters,
    orderBy(config.sortByColumns, absolute),
  ).limit(1);
  return (row as (WidgetRowValues & { value: unknown }) | undefined) ?? null;
}
