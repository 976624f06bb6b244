// The ledger of the page, over the loaded database.
import { appDb, writeAtomically } from "@/storage";
import { createLedger } from "./ledger-operations";

export const {
  addTransaction,
  editTransaction,
  deleteTransaction,
  recomputeBalance,
  deleteAccount,
} = createLedger(appDb, writeAtomically);

export { startOfLocalDay } from "./ledger-day";
export { runLedgerTask } from "./ledger-queue";
export type { Ledger, TransactionFormValues } from "./ledger-operations";
