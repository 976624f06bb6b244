// The page itself. Nothing renders until the database is open and migrated, and nothing at all
// when that fails (the opening has written why to the console). The wait is a promise's, not the
// module's: see storage/index.ts for why no module of the page awaits at its top level.
import { createRoot } from "react-dom/client";
import { accountListQueryOptions } from "@/accounts/account-queries";
import { App } from "@/shell/app";
import { createAppRouter } from "@/shell/router";
import { openDatabase } from "@/storage/opening";
import { queryClient } from "@/storage/query-client";

// The sidebar of every page suspends until the account list is read: its statement goes out as
// soon as the database is open, while the first page renders, instead of after it.
void queryClient.prefetchQuery(accountListQueryOptions());

const router = createAppRouter(queryClient);
// The first page's route is matched and its modules fetched while the database opens.
router.load().catch(console.error);

openDatabase().then(
  () => {
    const root = document.getElementById("root");
    if (root) {
      createRoot(root).render(
        <App queryClient={queryClient} router={router} />,
      );
    }
  },
  () => {},
);
