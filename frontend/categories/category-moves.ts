import { eq } from "drizzle-orm";
import { appDb, categories, subCategories, transactions } from "@/storage";
import type { Category, SubCategory } from "@/storage/schema";
import type { DropPlan } from "./drop-plan";

// Every move keeps the record's identifier and carries the transactions along. The new row is
// written before transactions refer to it, and transactions move before the old row goes, so
// the schema's delete actions find nothing left to clear. The statements are awaited one by
// one; a failure leaves the earlier ones applied.

async function demote(category: Category, parentId: string) {
  await appDb.insert(subCategories).values({
    id: category.id,
    accountId: category.accountId,
    categoryId: parentId,
    name: category.name,
    icon: category.icon,
  });
  await appDb
    .update(transactions)
    .set({ categoryId: parentId, subCategoryId: category.id })
    .where(eq(transactions.categoryId, category.id));
  await appDb.delete(categories).where(eq(categories.id, category.id));
}

async function moveSubCategory(subCategoryId: string, parentId: string) {
  await appDb
    .update(subCategories)
    .set({ categoryId: parentId })
    .where(eq(subCategories.id, subCategoryId));
  await appDb
    .update(transactions)
    .set({ categoryId: parentId })
    .where(eq(transactions.subCategoryId, subCategoryId));
}

async function promote(subCategory: SubCategory) {
  await appDb.insert(categories).values({
    id: subCategory.id,
    accountId: subCategory.accountId,
    name: subCategory.name,
    icon: subCategory.icon,
  });
  await appDb
    .update(transactions)
    .set({ categoryId: subCategory.id, subCategoryId: null })
    .where(eq(transactions.subCategoryId, subCategory.id));
  await appDb.delete(subCategories).where(eq(subCategories.id, subCategory.id));
}

export type Move = Extract<DropPlan, { kind: "demote" | "move" | "promote" }>;

export function runMove(move: Move): Promise<void> {
  switch (move.kind) {
    case "demote":
      return demote(move.category, move.parentId);
    case "move":
      return moveSubCategory(move.subCategoryId, move.parentId);
    case "promote":
      return promote(move.subCategory);
  }
}
