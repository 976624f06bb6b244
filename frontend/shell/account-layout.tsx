import { Outlet } from "@tanstack/react-router";
import { Suspense } from "react";

/** The frame of one account's pages; while a page loads its data its area stays empty. */
function AccountLayout() {
  return (
    <Suspense>
      <Outlet />
    </Suspense>
  );
}

export const component = AccountLayout;
