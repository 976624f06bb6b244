import { create } from "zustand";
import type { Account } from "@/storage";

export interface AccountDialogState {
  open: boolean;
  setOpen: (open: boolean) => void;
  /** The account being edited; undefined when the dialog creates one. */
  account: Account | undefined;
  setAccount: (account: Account | undefined) => void;
}

/**
 * Opens the one account dialog of the window. Callers set the account first (undefined to
 * create), then open it.
 */
export const AccountDialogStore = create<AccountDialogState>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
  account: undefined,
  setAccount: (account) => set({ account }),
}));
