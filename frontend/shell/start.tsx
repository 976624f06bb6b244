// The page itself. The storage module waits at its top level for the database: nothing below
// runs, and nothing renders, until the database is open and migrated (or at all, when that fails).
import "@/storage";
import { createRoot } from "react-dom/client";
import { accountListQueryOptions } from "@/accounts/account-queries";
import { App } from "@/shell/app";
import { createAppRouter } from "@/shell/router";
import { queryClient } from "@/storage/query-client";

// The sidebar of every page suspends until the account list is read: its statement runs while
// the router and the first page render, instead of after them.
void queryClient.prefetchQuery(accountListQueryOptions());

const router = createAppRouter();
const root = document.getElementById("root");
if (root) {
  createRoot(root).render(<App queryClient={queryClient} router={router} />);
}
