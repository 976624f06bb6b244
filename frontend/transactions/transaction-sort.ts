import type { SortingState } from "@tanstack/react-table";
import type { TransactionRow } from "./transaction-reads";

/** The text of the Category cell; a transaction without a category has none. */
export function categoryText(row: TransactionRow): string {
  if (row.category && row.subCategory)
    return `${row.subCategory.name} (${row.category.name})`;
  return row.category?.name ?? "";
}

type SortKey = (row: TransactionRow) => string | number;

// Texts compare without regard to case, a missing one as the empty text; days by time, numbers by
// value, and false before true.
const text =
  (value: (row: TransactionRow) => string | null): SortKey =>
  (row) =>
    (value(row) ?? "").toLowerCase();

/** What each sortable column sorts by, by column id. */
const sortKeys: Record<string, SortKey> = {
  date: (row) => row.date.getTime(),
  title: text((row) => row.title),
  description: text((row) => row.description),
  category: text(categoryText),
  payee: text((row) => row.payee),
  temporary: (row) => Number(row.isTemporary),
  amount: (row) => row.amount,
  balance: (row) => row.balance,
};

/**
 * The rows in the order of `sorting` (its first entry decides first); rows that compare equal
 * keep their order in `rows`. Without a sort, `rows` itself. Each row's keys are taken once, not
 * on every comparison: a list holds tens of thousands of rows.
 */
export function sortTransactions(
  rows: TransactionRow[],
  sorting: SortingState,
): TransactionRow[] {
  const orders = sorting
    .filter(({ id }) => id in sortKeys)
    .map(({ id, desc }) => ({
      keys: rows.map(sortKeys[id]),
      sign: desc ? -1 : 1,
    }));
  if (orders.length === 0) return rows;
  const places = rows.map((_, at) => at);
  places.sort((a, b) => {
    for (const { keys, sign } of orders) {
      if (keys[a] !== keys[b]) return keys[a] > keys[b] ? sign : -sign;
    }
    return a - b;
  });
  return places.map((at) => rows[at]);
}
