import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import { tanstackRouter } from "@tanstack/router-plugin/vite";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { currencyCodeList } from "./tooling/currency-code-list.js";
import { firstPagePreload } from "./tooling/first-page-preload.js";
import { workbookLibrary } from "./tooling/workbook-library.js";

export default defineConfig({
  plugins: [
    // Generates routeTree.gen.ts from routes/ and moves each route's page into a module of its
    // own that the route loads on its first visit; it must run before the React plugin.
    tanstackRouter({
      target: "react",
      routesDirectory: "./routes",
      generatedRouteTree: "./routeTree.gen.ts",
      autoCodeSplitting: true,
      quoteStyle: "double",
    }),
    react(),
    tailwindcss(),
    workbookLibrary(),
    currencyCodeList(),
    // The program's window opens on the start page.
    firstPagePreload([
      "shell/start.tsx",
      "routes/index.tsx?tsr-split=component",
    ]),
  ],
  resolve: {
    alias: {
      "@": fileURLToPath(new URL(".", import.meta.url)),
      // The grid imports the drag library's module build and its resize handles require the
      // CommonJS build; both take the module build, so the page carries one copy.
      "react-draggable": fileURLToPath(
        new URL(
          "./node_modules/react-draggable/build/cjs/cjs.mjs",
          import.meta.url,
        ),
      ),
    },
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The dashboard's charts (about 0.6 MB) load with the dashboard page; the workbook library
    // (about 0.4 MB) is a chunk of its own, loaded by the first export only.
    chunkSizeWarningLimit: 700,
    modulePreload: {
      // The page shell's preloads are the first page's modules, named by firstPagePreload
      // above. A page's module still has its imports preloaded beside it when its route is
      // first visited.
      resolveDependencies: (_file, deps, { hostType }) =>
        hostType === "html" ? [] : deps,
    },
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    setupFiles: ["tooling/test-setup.ts"],
    exclude: ["node_modules/**", "dist/**"],
    // Rendering tests share the machine with the host's build and the other suites; a hook that
    // imports a whole page module waits for its transform on a loaded machine as a test would.
    testTimeout: 15_000,
    hookTimeout: 60_000,
    env: {
      // Suites that need the SQL service find the host build's unless told otherwise.
      PIRM_SQL_SERVICE:
        process.env.PIRM_SQL_SERVICE ??
        fileURLToPath(new URL("../build/pirm-sql-lines", import.meta.url)),
    },
  },
});
