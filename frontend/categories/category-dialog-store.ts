import { create } from "zustand";
import type { Category, SubCategory } from "@/storage/schema";

/** A category, or a sub-category: a record is a sub-category exactly when it has `categoryId`. */
export type AnyCategory = Category | SubCategory;

export function isSubCategory(record: AnyCategory): record is SubCategory {
  return "categoryId" in record;
}

interface CategoryDialogState {
  open: boolean;
  setOpen: (open: boolean) => void;
  /** The record being edited; undefined when the dialog adds a new one. */
  category: AnyCategory | undefined;
  setCategory: (category: AnyCategory | undefined) => void;
}

/**
 * Opens the one category dialog. It outlives the dialog: a request made while no account page
 * mounts the dialog waits here until one does.
 */
export const CategoryDialogStore = create<CategoryDialogState>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
  category: undefined,
  setCategory: (category) => set({ category }),
}));
