// Test support: the whole application (router, query cache, providers) rendered in jsdom over
// the host's real SQL service, with every bridge call recorded and selects that can be held back.
import type { QueryClient } from "@tanstack/react-query";
import { createMemoryHistory } from "@tanstack/react-router";
import { render } from "@testing-library/react";
import { toast } from "sonner";
import { afterAll, afterEach, beforeAll, vi } from "vitest";
import "@/ui/test-dom";
import type { Invoke } from "@/storage/sql-client";
import {
  installAsBridge,
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";

export interface BridgeCall {
  key: string;
  args: Record<string, unknown>;
}

export interface AppHarness {
  /** Every bridge call since the test began. */
  calls: BridgeCall[];
  /** The statements sent through "plugin:sql|execute" or in a "plugin:sql|batch" since the test began. */
  executed(): string[];
  /** Reads rows straight from the service, past the page's bridge. */
  select<T = Record<string, unknown>>(
    query: string,
    values?: unknown[],
  ): Promise<T[]>;
  /** Runs a statement straight on the service, past the page's bridge. */
  execute(query: string, values?: unknown[]): Promise<void>;
  /** Holds back every select until the answered function is called. */
  holdSelects(): () => void;
  /** Renders the application at `path`, as the window's start does. */
  render(
    path: string,
    options?: { retry?: boolean },
  ): Promise<Awaited<ReturnType<typeof createRouter>>>;
}

const DB = "sqlite:app.db";

async function createRouter(path: string, queryClient: QueryClient) {
  const { createAppRouter } = await import("@/shell/router");
  return createAppRouter(
    queryClient,
    createMemoryHistory({ initialEntries: [path] }),
  );
}

/**
 * Starts one SQL service for the suite, makes it the page's bridge and opens the database
 * through it; every test starts with empty tables, closed dialogs and a light theme.
 */
export function appHarness(): AppHarness {
  let service: SqlService | undefined;
  const calls: BridgeCall[] = [];
  let held: Promise<void> | undefined;
  // Each test drives the whole window through a real service process, and a page's module is
  // transformed when its route is first visited: both take a while on a busy machine.
  vi.setConfig({ testTimeout: 30_000 });

  const running = () => {
    if (!service) throw new Error("the SQL service has not started");
    return service;
  };

  beforeAll(async () => {
    service = await startSqlService();
    const passOn = service.invoke;
    const invoke = (async (key: string, args: Record<string, unknown>) => {
      calls.push({ key, args });
      if (key === "plugin:sql|select" && held) await held;
      return passOn(key, args);
    }) as Invoke;
    installAsBridge({ ...service, invoke });
    // Opened before the tests, as the window's start opens it before the page renders.
    await (await import("@/storage/opening")).openDatabase();
    // Transforming the application's modules takes a while on a busy machine: done here, once,
    // rather than inside the first test.
    await Promise.all([import("@/shell/app"), import("@/shell/router")]);
  }, 60_000);

  afterEach(async () => {
    // Toasts outlive their toast area; a later test's area would show them again.
    toast.dismiss();
    calls.length = 0;
    held = undefined;
    const { AccountDialogStore } =
      await import("@/accounts/account-dialog-store");
    AccountDialogStore.setState({ open: false, account: undefined });
    sessionStorage.clear();
    await running().invoke("plugin:sql|execute", {
      db: DB,
      query: "delete from accounts",
      values: [],
    });
  });

  afterAll(async () => {
    delete window.__PIRM_INTERNALS__;
    await service?.stop();
  });

  beforeAll(() => {
    // The statement log writes every statement to the console.
    vi.spyOn(console, "log").mockImplementation(() => {});
    // The router restores the scroll position after each navigation; jsdom has no scrolling.
    window.scrollTo = () => {};
  });

  return {
    calls,
    executed: () =>
      calls.flatMap(({ key, args }) => {
        if (key === "plugin:sql|execute") return [String(args.query)];
        if (key !== "plugin:sql|batch") return [];
        return (args.statements as { query: string }[]).map(
          ({ query }) => query,
        );
      }),
    select: <T,>(query: string, values: unknown[] = []) =>
      running().invoke<T[]>("plugin:sql|select", { db: DB, query, values }),
    async execute(query, values = []) {
      await running().invoke("plugin:sql|execute", { db: DB, query, values });
    },
    holdSelects() {
      let release = () => {};
      held = new Promise<void>((resolve) => (release = resolve));
      return release;
    },
    async render(path, { retry = true } = {}) {
      localStorage.setItem("pirm-ui-theme", "light");
      const { App } = await import("@/shell/app");
      const { createQueryClient } = await import("@/storage/query-client");
      const queryClient = createQueryClient();
      if (!retry) {
        queryClient.setDefaultOptions({
          ...queryClient.getDefaultOptions(),
          queries: { ...queryClient.getDefaultOptions().queries, retry: false },
        });
      }
      const router = await createRouter(path, queryClient);
      render(<App queryClient={queryClient} router={router} />);
      return router;
    },
  };
}
