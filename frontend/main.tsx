// The storage module opens the database at its top level: nothing below runs, and nothing
// renders, until the database is open and migrated (or at all, when that fails).
import "@/storage";
import "@/index.css";
import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { ThemeProvider } from "@/shell/theme";
import { queryClient } from "@/storage/query-client";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <ThemeProvider />
      </QueryClientProvider>
    </StrictMode>,
  );
}
