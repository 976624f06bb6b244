// The transactions feature's reads, over whichever query builder the caller passes.
import {
  and,
  desc,
  eq,
  getTableColumns,
  gte,
  inArray,
  like,
  lte,
  or,
  sql,
  type SQL,
} from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import {
  accounts,
  categories,
  subCategories,
  transactions,
  type Account,
  type Category,
  type SubCategory,
  type Transaction,
} from "@/storage/schema";
import { startOfLocalDay } from "./ledger-day";
import type { TransactionFilterValues } from "./transaction-filter-values";

/** A text typed into a filter or the title field, as a LIKE pattern: its `%` and `_` stay wildcards. */
const containing = (text: string) => `%${text}%`;

/** The conditions of the filter's values that are in force; null or empty ones add none. */
export function filterConditions(filters: TransactionFilterValues): SQL[] {
  const conditions: SQL[] = [];
  const { title, description, startDate, endDate, payee, isTemporary } =
    filters;
  const { minAmount, maxAmount, categoryIds } = filters;
  if (title) conditions.push(like(transactions.title, containing(title)));
  if (description)
    conditions.push(like(transactions.description, containing(description)));
  if (startDate)
    conditions.push(gte(transactions.date, startOfLocalDay(startDate)));
  if (endDate)
    conditions.push(lte(transactions.date, startOfLocalDay(endDate)));
  if (payee) conditions.push(like(transactions.payee, containing(payee)));
  if (isTemporary !== null)
    conditions.push(eq(transactions.isTemporary, isTemporary));
  if (minAmount !== null) conditions.push(gte(transactions.amount, minAmount));
  if (maxAmount !== null) conditions.push(lte(transactions.amount, maxAmount));
  if (categoryIds && categoryIds.length > 0) {
    const matches = or(
      inArray(transactions.categoryId, categoryIds),
      inArray(transactions.subCategoryId, categoryIds),
    );
    if (matches) conditions.push(matches);
  }
  return conditions;
}

const transactionColumns = Object.entries(getTableColumns(transactions));

// The SQL service names every column in each row it answers: short result names make the answer
// for an account's tens of thousands of transactions a third smaller. The values are read by
// their place, which is the order of `transactionColumns`.
const shortlyNamedColumns = Object.fromEntries(
  transactionColumns.map(([key, column], at) => [
    key,
    sql`${column}`.as(`c${at}`),
  ]),
);

/**
 * A selected row of every column of `transactions`, in their order, converted by each column's own rule as the
 * query builder converts it, without the builder's general mapping, which takes three times as
 * long on an account's tens of thousands of rows.
 */
function toTransaction(values: unknown[]): Transaction {
  const row: Record<string, unknown> = {};
  transactionColumns.forEach(([key, column], at) => {
    const value = values[at];
    row[key] = value === null ? null : column.mapFromDriverValue(value);
  });
  return row as Transaction;
}

export type TransactionRow = Transaction & {
  category: Category | null;
  subCategory: SubCategory | null;
};

/**
 * The account's transactions that pass the filter (only those of `fromDay` and later when it is
 * given), newest first, each with its category and sub-category. The categories are read once and shared by the rows rather than sent with every
 * row: a category's icon is a data URL of any size, and an account holds tens of thousands of
 * transactions.
 */
export async function readTransactionList(
  db: AppDb,
  accountId: string,
  filters: TransactionFilterValues,
  fromDay?: Date,
): Promise<TransactionRow[]> {
  const [rows, accountCategories, accountSubCategories] = await Promise.all([
    db.values<unknown[]>(
      db
        .select(shortlyNamedColumns)
        .from(transactions)
        .where(
          and(
            eq(transactions.accountId, accountId),
            ...filterConditions(filters),
            fromDay && gte(transactions.date, fromDay),
          ),
        )
        .orderBy(desc(transactions.date), desc(transactions.order)),
    ),
    db.select().from(categories).where(eq(categories.accountId, accountId)),
    db
      .select()
      .from(subCategories)
      .where(eq(subCategories.accountId, accountId)),
  ]);
  const byId = <T extends { id: string }>(records: T[]) =>
    new Map(records.map((record) => [record.id, record]));
  const categoryOf = byId(accountCategories);
  const subCategoryOf = byId(accountSubCategories);
  return rows.map((values) => {
    const row = toTransaction(values);
    const category = (row.categoryId && categoryOf.get(row.categoryId)) || null;
    const subCategory =
      (row.subCategoryId && subCategoryOf.get(row.subCategoryId)) || null;
    return Object.assign(row, { category, subCategory });
  });
}

/** The account of this id, or null when there is none. */
export async function readAccount(
  db: AppDb,
  accountId: string,
): Promise<Account | null> {
  const account = await db.query.accounts.findFirst({
    where: eq(accounts.id, accountId),
  });
  return account ?? null;
}

/** The distinct titles of every account's transactions that contain `text`, in the database's order. */
export async function readTitlesLike(
  db: AppDb,
  text: string,
): Promise<string[]> {
  const rows = await db
    .selectDistinct({ title: transactions.title })
    .from(transactions)
    .where(like(transactions.title, containing(text)));
  return rows.map((row) => row.title);
}
