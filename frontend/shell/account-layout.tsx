import { Outlet, useParams } from "@tanstack/react-router";
import { Suspense } from "react";
import { TransactionDialog } from "@/transactions/transaction-dialog";

/**
 * The frame of one account's pages, with the dialogs that add to the account; while a page
 * loads its data its area stays empty.
 */
function AccountLayout() {
  const { accountId } = useParams({ from: "/$accountId/_layout" });
  return (
    <>
      <TransactionDialog accountId={accountId} />
      <Suspense>
        <Outlet />
      </Suspense>
    </>
  );
}

export const component = AccountLayout;
