// The page itself. Nothing renders until the database is open and migrated, and nothing at all
// when that fails (the opening has written why to the console). The wait is a promise's, not the
// module's: see storage/index.ts for why no module of the page awaits at its top level.
import { createRoot } from "react-dom/client";
import { accountListQueryOptions } from "@/accounts/account-queries";
import { App } from "@/shell/app";
import { createAppRouter } from "@/shell/router";
import { openDatabase } from "@/storage/opening";
import { queryClient } from "@/storage/query-client";

// The sidebar of every page suspends until the account list is read, and the first page's route
// until its modules are loaded. Both start now, while the database opens, and the first render
// waits for them: a first render that suspended would show the page only after React's delay for
// revealing suspended content (about 300 ms), not as soon as the list is read.
const accountListRead = queryClient.prefetchQuery(accountListQueryOptions());
const router = createAppRouter(queryClient);
const firstPageLoaded = router.load().catch(console.error);

openDatabase()
  .then(() => Promise.all([accountListRead, firstPageLoaded]))
  .then(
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
