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
  type SQL,
} from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import { accounts, transactions, type Account } from "@/storage/schema";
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

/** The account's transactions that pass the filter, newest first, each with its categories. */
export function readTransactionList(
  db: AppDb,
  accountId: string,
  filters: TransactionFilterValues,
) {
  return db.query.transactions.findMany({
    where: and(
      eq(transactions.accountId, accountId),
      ...filterConditions(filters),
    ),
    orderBy: [desc(transactions.date), desc(transactions.order)],
    with: { category: true, subCategory: true },
  });
}

export type TransactionRow = Awaited<
  ReturnType<typeof readTransactionList>
>[number];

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
