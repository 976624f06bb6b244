import { createId } from "@paralleldrive/cuid2";
import { eq } from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import { accounts, transactions, type Transaction } from "@/storage/schema";
import { runLedgerTask } from "./ledger-queue";
import {
  carryFromPlace,
  carryFromTransaction,
  closeGapAt,
  nextOrderOn,
  readBalanceUpTo,
  readDaysOf,
  readStoredPlace,
  renumberDays,
  rewriteBalancesAfter,
  toSeconds,
} from "./ledger-statements";

/** The eight fields the transaction form produces. */
export interface TransactionFormValues {
  title: string;
  description: string | null;
  date: Date;
  payee: string | null;
  isTemporary: boolean;
  amount: number;
  categoryId: string | null;
  subCategoryId: string | null;
}

/**
 * The operations that keep the ledger rule: within one account each `balance` is the running sum
 * of `amount` in ascending (`date`, `order`), and `order` numbers the transactions of each day
 * 0, 1, 2, … across all accounts, a new one going last. Each operation waits for every operation
 * started before it, so their statements never interleave.
 */
export interface Ledger {
  addTransaction: (
    values: TransactionFormValues,
    accountId: string,
  ) => Promise<void>;
  editTransaction: (
    previous: Transaction,
    values: TransactionFormValues,
    accountId: string,
  ) => Promise<void>;
  deleteTransaction: (transaction: Transaction) => Promise<void>;
  recomputeBalance: (accountId: string) => Promise<void>;
  /** Deletes the account with everything that belongs to it, closing the gaps its transactions leave. */
  deleteAccount: (accountId: string) => Promise<void>;
}

export function createLedger(db: AppDb): Ledger {
  async function add(values: TransactionFormValues, accountId: string) {
    const before = await readBalanceUpTo(db, accountId, values.date);
    const id = createId();
    await db.insert(transactions).values({
      ...formFields(values),
      id,
      accountId,
      balance: before === undefined ? values.amount : before + values.amount,
      order: nextOrderOn(values.date),
    });
    await rewriteBalancesAfter(db, accountId, carryFromTransaction(id));
  }

  // The dialog's copy of the transaction was loaded before it opened and may be older than the
  // row (a second save of the same dialog, say), so the stored row decides what has changed.
  async function edit(
    previous: Transaction,
    values: TransactionFormValues,
    accountId: string,
  ) {
    const stored = await readStoredPlace(db, previous.id);
    if (!stored) throw new Error("The transaction no longer exists.");
    const movesDay = toSeconds(stored.date) !== toSeconds(values.date);
    await db
      .update(transactions)
      .set({
        ...formFields(values),
        ...(movesDay ? { order: nextOrderOn(values.date) } : {}),
      })
      .where(eq(transactions.id, previous.id));
    if (movesDay) await closeGapAt(db, stored);
    if (movesDay || stored.amount !== values.amount) await recompute(accountId);
  }

  async function remove(transaction: Transaction) {
    const stored = await readStoredPlace(db, transaction.id);
    // Already deleted, by an earlier confirmation of the same row: there is nothing to close.
    if (!stored) return;
    await db.delete(transactions).where(eq(transactions.id, transaction.id));
    await rewriteBalancesAfter(
      db,
      stored.accountId,
      carryFromPlace(stored.accountId, stored),
    );
    await closeGapAt(db, stored);
  }

  async function recompute(accountId: string) {
    const days = await readDaysOf(db, accountId);
    if (days.length === 0) return;
    await renumberDays(db, days);
    // Before every transaction of the account's first day, whose orders now start at 0.
    const start = { date: days[0].date, order: -1 };
    await rewriteBalancesAfter(db, accountId, carryFromPlace(accountId, start));
  }

  // The account's transactions go with it, leaving gaps in the orders of the days it shared with
  // other accounts; those days are numbered afresh, which changes no other account's balances.
  async function removeAccount(accountId: string) {
    const days = await readDaysOf(db, accountId);
    const own = new Set(
      (
        await db
          .select({ id: transactions.id })
          .from(transactions)
          .where(eq(transactions.accountId, accountId))
      ).map(({ id }) => id),
    );
    await db.delete(accounts).where(eq(accounts.id, accountId));
    await renumberDays(
      db,
      days.filter(({ id }) => !own.has(id)),
    );
  }

  return {
    addTransaction: (values, accountId) =>
      runLedgerTask(() => add(values, accountId)),
    editTransaction: (previous, values, accountId) =>
      runLedgerTask(() => edit(previous, values, accountId)),
    deleteTransaction: (transaction) =>
      runLedgerTask(() => remove(transaction)),
    recomputeBalance: (accountId) => runLedgerTask(() => recompute(accountId)),
    deleteAccount: (accountId) => runLedgerTask(() => removeAccount(accountId)),
  };
}

function formFields(values: TransactionFormValues) {
  const {
    title,
    description,
    date,
    payee,
    isTemporary,
    amount,
    categoryId,
    subCategoryId,
  } = values;
  return {
    title,
    description,
    date,
    payee,
    isTemporary,
    amount,
    categoryId,
    subCategoryId,
  };
}
