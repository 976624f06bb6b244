import { queryOptions } from "@tanstack/react-query";
import { eq } from "drizzle-orm";
import { appDb, categories, QueryKeys } from "@/storage";

/** Every category of every account, plain rows in stored order. */
export const allCategoriesQuery = () =>
  queryOptions({
    queryKey: [QueryKeys.category],
    queryFn: () => appDb.select().from(categories),
  });

function categoriesWithSubCategories(accountId: string) {
  return appDb.query.categories.findMany({
    where: eq(categories.accountId, accountId),
    with: { subCategories: true },
  });
}

export type CategoryWithSubCategories = Awaited<
  ReturnType<typeof categoriesWithSubCategories>
>[number];

/** The account's categories with their sub-categories, for pickers; both in stored order. */
export const categoryChoicesQuery = (accountId: string) =>
  queryOptions({
    queryKey: [QueryKeys.category, "with-sub", accountId],
    queryFn: () => categoriesWithSubCategories(accountId),
  });

/** The account's categories with their sub-categories, for the categories page and the import. */
export const accountCategoriesQuery = (accountId: string) =>
  queryOptions({
    queryKey: [QueryKeys.category, accountId],
    queryFn: () => categoriesWithSubCategories(accountId),
  });
