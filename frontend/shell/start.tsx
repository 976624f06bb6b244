// The page itself. The storage module waits at its top level for the database: nothing below
// runs, and nothing renders, until the database is open and migrated (or at all, when that fails).
import "@/storage";
import { createRoot } from "react-dom/client";
import { App } from "@/shell/app";
import { createAppRouter } from "@/shell/router";
import { queryClient } from "@/storage/query-client";

const router = createAppRouter();
const root = document.getElementById("root");
if (root) {
  createRoot(root).render(<App queryClient={queryClient} router={router} />);
}
