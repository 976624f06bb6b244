// Test support: the transactions feature rendered as an account page shows it (under the route
// "/$accountId", in the query cache's provider, with the toasts) over the host's real SQL
// service, which is made the page's bridge before the storage module loads.
import { createId } from "@paralleldrive/cuid2";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { render } from "@testing-library/react";
import { Suspense, type ReactNode } from "react";
import { toast, Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, vi } from "vitest";
import "@/ui/test-dom";
import {
  installAsBridge,
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import type { TransactionFormValues } from "../ledger-operations";

const DB = "sqlite:app.db";

// jsdom lays nothing out: here the transactions table's scroll area is 520 px high, and every
// drawn row measures `rowHeight`.
let rowHeight = 52;
const layout = {
  clientHeight(this: HTMLElement) {
    return this.dataset.slot === "transactions-scroller" ? 520 : 0;
  },
  offsetHeight(this: HTMLElement) {
    return this.matches("tr[data-index]") ? rowHeight : 0;
  },
};

export interface PageHarness {
  /** Renders `ui` on the page of the account `accountId`. */
  render(
    ui: ReactNode,
    accountId: string,
  ): Promise<{ queryClient: QueryClient }>;
  /** The height every drawn table row measures from now on (52 px at the start of each test). */
  setRowHeight(height: number): void;
  /** Reads rows straight from the service, past the page's bridge. */
  select<T = Record<string, unknown>>(
    query: string,
    values?: unknown[],
  ): Promise<T[]>;
  /** A new account in this currency. */
  newAccount(currency?: string): Promise<string>;
  /** A category of the account, and sub-categories of it with these names. */
  newCategory(
    accountId: string,
    name: string,
    subNames?: string[],
  ): Promise<{ id: string; subIds: string[] }>;
  /** Adds a transaction through the ledger, as the dialog does. */
  add(
    accountId: string,
    title: string,
    date: Date,
    amount: number,
    rest?: Partial<TransactionFormValues>,
  ): Promise<void>;
}

/** Sets the suite up; every test starts with no accounts and no toasts. */
export function pageHarness(): PageHarness {
  let service: SqlService | undefined;
  vi.setConfig({ testTimeout: 30_000 });

  const running = () => {
    if (!service) throw new Error("the SQL service has not started");
    return service;
  };
  const execute = (query: string, values: unknown[] = []) =>
    running().invoke("plugin:sql|execute", { db: DB, query, values });

  beforeAll(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    // The router restores the scroll position, which jsdom does not implement.
    window.scrollTo = () => {};
    for (const [name, get] of Object.entries(layout)) {
      Object.defineProperty(HTMLElement.prototype, name, {
        configurable: true,
        get,
      });
    }
    service = await startSqlService();
    installAsBridge(service);
    // Opened before the tests, as the window's start opens it before the page renders.
    await (await import("@/storage/opening")).openDatabase();
  }, 60_000);

  afterEach(async () => {
    rowHeight = 52;
    toast.dismiss();
    await execute("delete from accounts");
  });

  afterAll(async () => {
    for (const name of Object.keys(layout)) {
      delete (HTMLElement.prototype as unknown as Record<string, unknown>)[
        name
      ];
    }
    delete window.__PIRM_INTERNALS__;
    await service?.stop();
  });

  return {
    async render(ui, accountId) {
      const queryClient = new QueryClient({
        defaultOptions: { queries: { retry: false } },
      });
      const root = createRootRoute({ component: Outlet });
      const router = createRouter({
        routeTree: root.addChildren([
          createRoute({
            getParentRoute: () => root,
            path: "/$accountId",
            component: () => <Suspense>{ui}</Suspense>,
          }),
        ]),
        history: createMemoryHistory({ initialEntries: [`/${accountId}`] }),
      });
      render(
        <QueryClientProvider client={queryClient}>
          <RouterProvider router={router} />
          <Toaster />
        </QueryClientProvider>,
      );
      await router.load();
      return { queryClient };
    },
    setRowHeight(height) {
      rowHeight = height;
    },
    select: <T,>(query: string, values: unknown[] = []) =>
      running().invoke<T[]>("plugin:sql|select", { db: DB, query, values }),
    async newAccount(currency = "USD") {
      const id = createId();
      await execute("insert into accounts values (?, ?, ?)", [
        id,
        `Account ${id}`,
        currency,
      ]);
      return id;
    },
    async newCategory(accountId, name, subNames = []) {
      const id = createId();
      await execute("insert into categories values (?, ?, null, ?)", [
        id,
        name,
        accountId,
      ]);
      const subIds: string[] = [];
      for (const subName of subNames) {
        const subId = createId();
        await execute("insert into sub_categories values (?, ?, null, ?, ?)", [
          subId,
          subName,
          id,
          accountId,
        ]);
        subIds.push(subId);
      }
      return { id, subIds };
    },
    async add(accountId, title, date, amount, rest = {}) {
      const { addTransaction } = await import("../ledger");
      await addTransaction(
        {
          title,
          description: null,
          date,
          payee: null,
          isTemporary: false,
          amount,
          categoryId: null,
          subCategoryId: null,
          ...rest,
        },
        accountId,
      );
    },
  };
}
