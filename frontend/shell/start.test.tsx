import { screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, expect, it, vi } from "vitest";
import "@/ui/test-dom";
import {
  describeWithSqlService,
  installAsBridge,
  startSqlService,
  startSqlServiceOverBrokenDatabase,
  type SqlService,
} from "@/storage/testing/sql-service";

// Every render of the page's root, to see when the start renders first.
const renders = vi.hoisted((): unknown[] => []);
vi.mock("react-dom/client", async (importOriginal) => {
  const client = await importOriginal<typeof import("react-dom/client")>();
  return {
    ...client,
    createRoot: (...args: Parameters<typeof client.createRoot>) => {
      const root = client.createRoot(...args);
      const render = root.render.bind(root);
      root.render = (children) => {
        renders.push(children);
        render(children);
      };
      return root;
    },
  };
});

describeWithSqlService("the window's start", () => {
  let service: SqlService | undefined;
  // The start imports the whole application, whose modules take a while to transform on a busy
  // machine: done once here rather than inside the first test.
  vi.setConfig({ testTimeout: 30_000 });
  beforeAll(async () => {
    await Promise.all([import("@/shell/app"), import("@/shell/router")]);
  }, 60_000);

  beforeEach(() => {
    renders.length = 0;
    document.body.innerHTML = '<div id="root"></div>';
    // A chosen theme: the system's, the default, would ask jsdom for a media query it lacks.
    localStorage.setItem("pirm-ui-theme", "light");
    vi.spyOn(console, "log").mockImplementation(() => {});
    // The router restores the scroll position after each navigation; jsdom has no scrolling.
    window.scrollTo = () => {};
  });

  afterEach(async () => {
    vi.restoreAllMocks();
    vi.resetModules();
    delete window.__PIRM_INTERNALS__;
    await service?.stop();
  });

  const root = () => document.getElementById("root");

  // Starts the service as the page's bridge, holding every call of `command` until the
  // function it returns is called.
  const startServiceHolding = async (command: string) => {
    const running = await startSqlService();
    service = running;
    let answer = () => {};
    const held = new Promise<void>((resolve) => (answer = resolve));
    installAsBridge({
      ...running,
      invoke: async (key: string, args: Record<string, unknown>) => {
        if (key === command) await held;
        return running.invoke(key, args);
      },
    });
    return answer;
  };

  it("renders nothing until the database is open, then the page", async () => {
    const answerLoad = await startServiceHolding("plugin:sql|load");

    // A module that waited for the database at its top level would never finish loading here.
    await import("./start");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(root()?.childElementCount).toBe(0);

    answerLoad();
    expect(
      await screen.findByText(
        "Select an account to get started",
        {},
        { timeout: 10_000 },
      ),
    ).toBeTruthy();
  });

  it("renders first once the account list is read, so that the first render does not wait on it", async () => {
    const answerSelects = await startServiceHolding("plugin:sql|select");

    await import("./start");
    const { openDatabase } = await import("@/storage/opening");
    await openDatabase();
    await new Promise((resolve) => setTimeout(resolve, 0));
    // A render that suspended on the list would reveal the page only after React's delay for
    // revealing suspended content.
    expect(renders).toHaveLength(0);

    answerSelects();
    expect(
      await screen.findByText("Select an account to get started"),
    ).toBeTruthy();
    expect(renders).toHaveLength(1);
  });

  it("renders nothing at all when the database cannot be opened, and says why on the console", async () => {
    service = await startSqlServiceOverBrokenDatabase();
    installAsBridge(service);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});

    await import("./start");
    const { openDatabase } = await import("@/storage/opening");
    const failure = await openDatabase().then(
      () => undefined,
      (reason: unknown) => reason,
    );
    expect(failure).toMatch(
      /error returned from database: \(code: 26\) file is not a database/,
    );
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(root()?.childElementCount).toBe(0);
    expect(errors).toHaveBeenCalledWith(failure);
  });
});
