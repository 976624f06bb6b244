import { Outlet, useParams } from "@tanstack/react-router";
import { Suspense } from "react";
import { CategoryDialog } from "@/categories/category-dialog";

/**
 * The frame of one account's pages: the category dialog for the account, then the page, whose
 * area stays empty while it loads its data.
 */
function AccountLayout() {
  const { accountId } = useParams({ from: "/$accountId/_layout" });
  return (
    <>
      <CategoryDialog accountId={accountId} />
      <Suspense>
        <Outlet />
      </Suspense>
    </>
  );
}

export const component = AccountLayout;
