import { createId } from "@paralleldrive/cuid2";
import { eq } from "drizzle-orm";
import type { AppDb } from "@/storage/app-db";
import { toStatement, type WriteAtomically } from "@/storage/atomic-write";
import { transactions, type Transaction } from "@/storage/schema";
import { runLedgerTask } from "./ledger-queue";
import {
  balanceAddedOn,
  carryBefore,
  carryFromStart,
  carryFromTransaction,
  closeGapAt,
  deleteAccountClosingGaps,
  nextOrderOn,
  readStoredPlace,
  renumberDaysOf,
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
 * 0, 1, 2, … across all accounts, a new one going last. Each operation writes through one
 * all-or-nothing batch, so a failure or a crash leaves the ledger as it was before it; what it
 * reads first stays true until its batch runs, because each operation waits for every operation
 * started before it.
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

export function createLedger(db: AppDb, write: WriteAtomically): Ledger {
  const send = async (statements: Parameters<typeof toStatement>[0][]) => {
    await write(statements.map(toStatement));
  };

  async function add(values: TransactionFormValues, accountId: string) {
    const id = createId();
    await send([
      db.insert(transactions).values({
        ...formFields(values),
        id,
        accountId,
        balance: balanceAddedOn(accountId, values.date, values.amount),
        order: nextOrderOn(values.date),
      }),
      rewriteBalancesAfter(accountId, carryFromTransaction(id)),
    ]);
  }

  // The dialog's copy of the transaction was loaded before it opened and may be older than the
  // row (a second save of the same dialog, say), so the stored row decides what has changed.
  // The rule held before the edit, so sums are taken afresh only from the earliest place the
  // edit touches.
  async function edit(previous: Transaction, values: TransactionFormValues) {
    const stored = await readStoredPlace(db, previous.id);
    if (!stored) throw new Error("The transaction no longer exists.");
    const movesDay = toSeconds(stored.date) !== toSeconds(values.date);
    const update = db
      .update(transactions)
      .set({
        ...formFields(values),
        ...(movesDay ? { order: nextOrderOn(values.date) } : {}),
      })
      .where(eq(transactions.id, previous.id));
    const from =
      movesDay && toSeconds(values.date) < toSeconds(stored.date)
        ? { date: values.date, order: 0 }
        : stored;
    await send([
      update,
      ...(movesDay ? closeGapAt(stored) : []),
      ...(movesDay || stored.amount !== values.amount
        ? [
            rewriteBalancesAfter(
              stored.accountId,
              carryBefore(stored.accountId, from),
            ),
          ]
        : []),
    ]);
  }

  async function remove(transaction: Transaction) {
    const stored = await readStoredPlace(db, transaction.id);
    // Already deleted, by an earlier confirmation of the same row: there is nothing to close.
    if (!stored) return;
    await send([
      db.delete(transactions).where(eq(transactions.id, transaction.id)),
      ...closeGapAt(stored),
      rewriteBalancesAfter(
        stored.accountId,
        carryBefore(stored.accountId, stored),
      ),
    ]);
  }

  const recompute = (accountId: string) =>
    send([
      ...renumberDaysOf(accountId),
      rewriteBalancesAfter(accountId, carryFromStart()),
    ]);

  const removeAccount = (accountId: string) =>
    send(deleteAccountClosingGaps(accountId));

  return {
    addTransaction: (values, accountId) =>
      runLedgerTask(() => add(values, accountId)),
    editTransaction: (previous, values) =>
      runLedgerTask(() => edit(previous, values)),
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
