// `applyWidgetFilters`, the conditions of a widget's statement, and `resolveDateFilterValue`, the
// day a "Date" filter's value stands for.
import {
  and,
  eq,
  gt,
  gte,
  inArray,
  like,
  lt,
  lte,
  not,
  or,
  sql,
  type SQL,
} from "drizzle-orm";
import { transactions } from "@/storage/schema";
import { filterColumn } from "./widget-expressions";
import type { WidgetFilter } from "./widget.type";

/**
 * The point in time a "Date" filter's value stands for, in local time on the day of `now`: a
 * relative name or a number of days ago gives a local midnight; a point in time (read back from
 * storage as ISO 8601 text) is itself. Weeks begin on Monday; quarters begin on 1 March, 1 June,
 * 1 September and 1 December. `value` is a name of `dateFilterValues`, a number or a point in time.
 */
export function resolveDateFilterValue(
  value: number | Date | string,
  now = new Date(),
): Date {
  const year = now.getFullYear();
  const month = now.getMonth();
  const day = now.getDate();
  switch (value) {
    case "Today":
      return new Date(year, month, day);
    case "First Day of This Week":
      return new Date(year, month, day - ((now.getDay() + 6) % 7));
    case "First Day of This Month":
      return new Date(year, month, 1);
    case "First Day of This Quarter":
      // A month below 0 is December of the year before.
      return new Date(year, month - ((month + 1) % 3), 1);
    case "First Day of This Year":
      return new Date(year, 0, 1);
  }
  if (typeof value === "number") return new Date(year, month, day - value);
  const moment = new Date(value);
  if (Number.isNaN(moment.getTime()))
    throw new Error("Invalid date filter value");
  return moment;
}

function filterCondition(filter: WidgetFilter): SQL {
  switch (filter.field) {
    case "Title":
    case "Description":
    case "Payee": {
      const column = filterColumn(filter.field);
      return filter.operator === "Includes"
        ? like(column, filter.value)
        : eq(column, filter.value);
    }
    case "Amount": {
      const column = filterColumn(filter.field);
      switch (filter.operator) {
        case "Less Than":
          return lt(column, filter.value);
        case "Equals":
          return eq(column, filter.value);
        case "Greater Than":
          return gt(column, filter.value);
      }
      break;
    }
    case "Date": {
      const column = filterColumn(filter.field);
      const day = resolveDateFilterValue(filter.value);
      switch (filter.operator) {
        case "Before":
          return lte(column, day);
        case "Equals":
          return eq(column, day);
        case "After":
          return gte(column, day);
      }
      break;
    }
    case "Category": {
      // A configuration that skipped validation must not widen the filter to every category.
      if (!Array.isArray(filter.value))
        throw new Error("Invalid category filter value");
      // An empty list makes each term `false`: the filter matches nothing. A transaction without
      // a sub-category compares as false on that term rather than unknown, so that the reversed
      // filter keeps a transaction whose category is outside the list.
      const inSubCategories = inArray(transactions.subCategoryId, filter.value);
      return or(
        inArray(transactions.categoryId, filter.value),
        filter.value.length > 0
          ? sql`ifnull(${inSubCategories}, false)`
          : inSubCategories,
      ) as SQL;
    }
  }
  throw new Error("Invalid filter operator");
}

/**
 * The conditions of a widget's statement: each filter's (negated when reversed), then that the
 * transaction is not temporary and belongs to the widget's account.
 */
export function applyWidgetFilters(
  filters: readonly WidgetFilter[],
  accountId: string,
): SQL {
  return and(
    ...filters.map((filter) =>
      filter.reverseFilter
        ? not(filterCondition(filter))
        : filterCondition(filter),
    ),
    eq(transactions.isTemporary, false),
    eq(transactions.accountId, accountId),
  ) as SQL;
}
