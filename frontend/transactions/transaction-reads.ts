// The transactions feature's reads, over whichever query builder the caller passes.
import {
  and,
  desc,
  eq,
  gte,
  inArray,
  like,
  lte,
  or,
  sql,
  type SQL,
} from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import type { ServiceRow } from "@/storage/sql-client";
import { readDay, readFlag } from "@/storage/columns";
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
import type { TransactionFilterValues } from "./transaction-filters";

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

// The list's columns, named c0, c1, … in this order, which `toTransactionRow` reads them by. The
// SQL service names every column in each row it answers: short result names make the answer for an
// account's tens of thousands of transactions a third smaller.
const listedColumns = [
  transactions.id,
  transactions.title,
  transactions.description,
  transactions.date,
  transactions.payee,
  transactions.isTemporary,
  transactions.amount,
  transactions.balance,
  transactions.order,
  transactions.categoryId,
  transactions.subCategoryId,
  transactions.accountId,
];
const shortlyNamedColumns = Object.fromEntries(
  listedColumns.map((column, at) => [`c${at}`, sql`${column}`.as(`c${at}`)]),
);

export type TransactionRow = Transaction & {
  category: Category | null;
  subCategory: SubCategory | null;
};

/**
 * One selected row of `listedColumns`, as the service answers it, as the page's row: the day and
 * the flag read as their columns read them, the other columns as they are. Built as one literal,
 * so that every row has the same shape from the start: the builder's general mapping takes many
 * times as long on an account's tens of thousands of rows.
 */
function toTransactionRow(
  row: ServiceRow,
  categoryOf: Map<string, Category>,
  subCategoryOf: Map<string, SubCategory>,
): TransactionRow {
  const categoryId = row.c9 as string | null;
  const subCategoryId = row.c10 as string | null;
  return {
    id: row.c0 as string,
    title: row.c1 as string,
    description: row.c2 as string | null,
    date: readDay(row.c3 as number),
    payee: row.c4 as string | null,
    isTemporary: readFlag(row.c5),
    amount: row.c6 as number,
    balance: row.c7 as number,
    order: row.c8 as number,
    categoryId,
    subCategoryId,
    accountId: row.c11 as string,
    category: (categoryId && categoryOf.get(categoryId)) || null,
    subCategory: (subCategoryId && subCategoryOf.get(subCategoryId)) || null,
  };
}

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
    db.rows(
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
  return rows.map((row) => toTransactionRow(row, categoryOf, subCategoryOf));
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
