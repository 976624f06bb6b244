// The insertions of the import's one write, built where the review is kept (the import's worker):
// the new categories and sub-categories, and the imported transactions. The page puts the
// deletion of the account's transactions between them (import-statements.ts).
import type { SqlStatement } from "@/storage/sql-client";
import { prepareRows, type PreparedRow } from "./import-ledger";
import type { ImportReview } from "./import-review";

/** The insertions of an import, in the order they run. */
export interface ImportInserts {
  /** The new categories, then the new sub-categories. */
  categories: SqlStatement[];
  /** The imported transactions, which run after the deletion of the account's own. */
  transactions: SqlStatement[];
}

// The SQL service binds at most 32766 values in one statement.
const MAX_BOUND_VALUES = 32766;

/** Whole seconds since the epoch, as the database holds a day. */
const seconds = (day: Date) => Math.floor(day.getTime() / 1000);

/** Multi-row statements over `rows`, as many rows each as the bound-value limit allows. */
function inBatches<T>(
  rows: readonly T[],
  valuesPerRow: number,
  statement: (batch: readonly T[]) => SqlStatement,
): SqlStatement[] {
  const size = Math.floor(MAX_BOUND_VALUES / valuesPerRow);
  const statements: SqlStatement[] = [];
  for (let at = 0; at < rows.length; at += size) {
    statements.push(statement(rows.slice(at, at + size)));
  }
  return statements;
}

/** The value lists of a multi-row insert: `row` (such as "(?, ?)") `count` times. */
const valueLists = (count: number, row: string) =>
  Array.from({ length: count }, () => row).join(", ");

function insertCategories(review: ImportReview, accountId: string) {
  return inBatches([...review.newCategories], 3, (batch) => ({
    query: `insert into "categories" ("id", "name", "icon", "account_id") values ${valueLists(batch.length, "(?, ?, null, ?)")}`,
    values: batch.flatMap(([id, { name }]) => [id, name, accountId]),
  }));
}

function insertSubCategories(review: ImportReview, accountId: string) {
  return inBatches([...review.newSubcategories], 4, (batch) => ({
    query: `insert into "sub_categories" ("id", "name", "icon", "category_id", "account_id") values ${valueLists(batch.length, "(?, ?, null, ?, ?)")}`,
    values: batch.flatMap(([id, { name, categoryId }]) => [
      id,
      name,
      categoryId,
      accountId,
    ]),
  }));
}

/**
 * Inserts prepared rows. Orders number a day's transactions across every account, so on a day
 * other accounts use the imported rows take the orders after theirs: each row's order is its
 * place among the imported rows of its day plus one more than the highest order other accounts
 * hold on that day (0 when they hold none), which follows their orders without a gap once the
 * account's old rows have gone and the gaps they left are closed. The account's own rows, earlier
 * batches of this import among them, do not count.
 */
const TRANSACTION_ROW = `(${Array.from({ length: 12 }, () => "?").join(", ")})`;

function insertTransactions(rows: readonly PreparedRow[], accountId: string) {
  return inBatches(rows, 12, (batch) => ({
    query: `insert into "transactions" ("id", "title", "description", "date", "payee", "is_temporary", "amount", "balance", "order", "category_id", "sub_category_id", "account_id") select "column1", "column2", "column3", "column4", "column5", "column6", "column7", "column8", "column9" + coalesce((select max("taken"."order") + 1 from "transactions" as "taken" where "taken"."date" = "row"."column4" and "taken"."account_id" <> "row"."column12"), 0), "column10", "column11", "column12" from (values ${valueLists(batch.length, TRANSACTION_ROW)}) as "row"`,
    values: batch.flatMap((row) => [
      row.id,
      row.title,
      row.description,
      seconds(row.date),
      row.payee,
      row.isTemporary ? 1 : 0,
      row.amount,
      row.balance,
      row.dayOrder,
      row.categoryId,
      row.subCategoryId,
      accountId,
    ]),
  }));
}

/** The insertions of the import of `review` into the account. */
export function importInserts(
  review: ImportReview,
  accountId: string,
  createId: () => string,
): ImportInserts {
  return {
    categories: [
      ...insertCategories(review, accountId),
      ...insertSubCategories(review, accountId),
    ],
    transactions: insertTransactions(
      prepareRows(review.transactions, createId),
      accountId,
    ),
  };
}
