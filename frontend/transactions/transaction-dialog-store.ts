import { create } from "zustand";
import type { Transaction } from "@/storage/schema";

export interface TransactionDialogState {
  open: boolean;
  setOpen: (open: boolean) => void;
  /** The transaction being edited; none while a new one is being created. */
  transaction: Transaction | undefined;
  setTransaction: (transaction: Transaction | undefined) => void;
}

/**
 * Opens the one transaction dialog: for a new transaction with `transaction` none, for an
 * existing one with the row. It lives as long as the page, so a request made while no account
 * page mounts the dialog (from the command palette, say) waits here until one does.
 */
export const TransactionDialogStore = create<TransactionDialogState>()(
  (set) => ({
    open: false,
    setOpen: (open) => set({ open }),
    transaction: undefined,
    setTransaction: (transaction) => set({ transaction }),
  }),
);
