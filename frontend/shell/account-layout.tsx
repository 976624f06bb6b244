import { Outlet, useParams } from "@tanstack/react-router";
import { Suspense } from "react";
import { CategoryDialog } from "@/categories/category-dialog";
import { TransactionDialog } from "@/transactions/transaction-dialog";

/**
 * The frame of one account's pages, with the dialogs that add to the account; while a page
 * loads its data its area stays empty.
 */
function AccountLayout() {
  const { accountId } = useParams({ from: "/$accountId/_layout" });
  return (
    <>
      <CategoryDialog accountId={accountId} />
      <TransactionDialog accountId={accountId} />
      <Suspense>
        <Outlet />
      </Suspense>
    </>
  );
}

export const component = AccountLayout;
