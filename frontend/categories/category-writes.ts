import { eq } from "drizzle-orm";
import { appDb, categories, subCategories } from "@/storage";
import { isSubCategory, type AnyCategory } from "./category-dialog-store";

export interface NewCategory {
  name: string;
  icon: string | null;
  accountId: string;
  /** Adds a sub-category of this category when given. */
  parentCategory: string | null;
}

export async function addCategory({
  name,
  icon,
  accountId,
  parentCategory,
}: NewCategory): Promise<void> {
  if (parentCategory) {
    await appDb
      .insert(subCategories)
      .values({ name, accountId, icon, categoryId: parentCategory });
  } else {
    await appDb.insert(categories).values({ name, accountId, icon });
  }
}

/** Renames a record and writes its icon; never changes its parent, account or identifier. */
export async function updateCategory(
  record: AnyCategory,
  { name, icon }: { name: string; icon: string | null },
): Promise<void> {
  const table = isSubCategory(record) ? subCategories : categories;
  await appDb.update(table).set({ name, icon }).where(eq(table.id, record.id));
}

/**
 * Deletes one record. The schema's delete actions remove a category's sub-categories and clear
 * the references of the transactions that pointed at what was deleted.
 */
export async function deleteCategory(record: AnyCategory): Promise<void> {
  const table = isSubCategory(record) ? subCategories : categories;
  await appDb.delete(table).where(eq(table.id, record.id));
}
