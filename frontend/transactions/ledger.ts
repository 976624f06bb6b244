// The ledger of the page, over the loaded database.
import { appDb } from "@/storage";
import { createLedger } from "./ledger-operations";

export const {
  addTransaction,
  editTransaction,
  deleteTransaction,
  recomputeBalance,
  deleteAccount,
} = createLedger(appDb);

export { startOfLocalDay } from "./ledger-day";
export { runLedgerTask } from "./ledger-queue";
export type { Ledger, TransactionFormValues } from "./ledger-operations";
