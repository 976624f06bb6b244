// Rows for the storage-backed tests, written with the real query builder.
import { createId } from "@paralleldrive/cuid2";
import {
  accounts,
  appDb,
  categories,
  subCategories,
  transactions,
} from "./service-storage";

// The unique (date, order) index spans every account: each transaction takes its own order.
let nextOrder = 0;

export async function newAccount(): Promise<string> {
  const id = createId();
  await appDb
    .insert(accounts)
    .values({ id, name: `Account ${id}`, currency: "EUR" });
  return id;
}

export async function newCategory(
  accountId: string,
  name: string,
  icon: string | null = null,
) {
  const row = { id: createId(), name, icon, accountId };
  await appDb.insert(categories).values(row);
  return row;
}

export async function newSubCategory(
  category: { id: string; accountId: string },
  name: string,
  icon: string | null = null,
) {
  const row = {
    id: createId(),
    name,
    icon,
    categoryId: category.id,
    accountId: category.accountId,
  };
  await appDb.insert(subCategories).values(row);
  return row;
}

export async function newTransaction(
  accountId: string,
  categoryId: string | null,
  subCategoryId: string | null = null,
): Promise<string> {
  const id = createId();
  await appDb.insert(transactions).values({
    id,
    title: "Groceries",
    date: new Date(2024, 0, 15),
    amount: -10,
    balance: -10,
    order: nextOrder++,
    categoryId,
    subCategoryId,
    accountId,
  });
  return id;
}
