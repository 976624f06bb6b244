import { eq } from "drizzle-orm";
import {
  appDb,
  categories,
  subCategories,
  toStatement,
  transactions,
  writeAtomically,
} from "@/storage";
import type { Category, SubCategory } from "@/storage/schema";
import type { DropPlan } from "./drop-plan";

// Every move keeps the record's identifier and carries the transactions along. The new row is
// written before transactions refer to it, and transactions move before the old row goes, so
// the schema's delete actions find nothing left to clear. Each move is one all-or-nothing batch:
// a refused statement leaves nothing of the others.

function demote(category: Category, parentId: string) {
  return [
    appDb.insert(subCategories).values({
      id: category.id,
      accountId: category.accountId,
      categoryId: parentId,
      name: category.name,
      icon: category.icon,
    }),
    appDb
      .update(transactions)
      .set({ categoryId: parentId, subCategoryId: category.id })
      .where(eq(transactions.categoryId, category.id)),
    appDb.delete(categories).where(eq(categories.id, category.id)),
  ];
}

function moveSubCategory(subCategoryId: string, parentId: string) {
  return [
    appDb
      .update(subCategories)
      .set({ categoryId: parentId })
      .where(eq(subCategories.id, subCategoryId)),
    appDb
      .update(transactions)
      .set({ categoryId: parentId })
      .where(eq(transactions.subCategoryId, subCategoryId)),
  ];
}

function promote(subCategory: SubCategory) {
  return [
    appDb.insert(categories).values({
      id: subCategory.id,
      accountId: subCategory.accountId,
      name: subCategory.name,
      icon: subCategory.icon,
    }),
    appDb
      .update(transactions)
      .set({ categoryId: subCategory.id, subCategoryId: null })
      .where(eq(transactions.subCategoryId, subCategory.id)),
    appDb.delete(subCategories).where(eq(subCategories.id, subCategory.id)),
  ];
}

export type Move = Extract<DropPlan, { kind: "demote" | "move" | "promote" }>;

function statementsOf(move: Move) {
  switch (move.kind) {
    case "demote":
      return demote(move.category, move.parentId);
    case "move":
      return moveSubCategory(move.subCategoryId, move.parentId);
    case "promote":
      return promote(move.subCategory);
  }
}

export async function runMove(move: Move): Promise<void> {
  await writeAtomically(statementsOf(move).map(toStatement));
}
