import { afterEach, expect, it, vi } from "vitest";
import {
  describeWithSqlService,
  installAsBridge,
  startSqlService,
  startSqlServiceOverBrokenDatabase,
  type SqlService,
} from "./testing/sql-service";

describeWithSqlService("loading the storage module", () => {
  let service: SqlService | undefined;

  afterEach(async () => {
    vi.restoreAllMocks();
    vi.resetModules();
    delete window.__PIRM_INTERNALS__;
    await service?.stop();
  });

  it("opens the database through the host bridge before it serves statements", async () => {
    service = await startSqlService();
    installAsBridge(service);
    vi.spyOn(console, "log").mockImplementation(() => {});

    const storage = await import("./index");
    await storage.appDb
      .insert(storage.accounts)
      .values({ name: "Cash", currency: "USD" });
    const rows = await storage.appDb.select().from(storage.accounts);
    expect(rows).toMatchObject([{ name: "Cash", currency: "USD" }]);
    expect(rows[0].id).toMatch(/^[a-z0-9]{24}$/);
  });

  it("loads while the database is still opening, and its statements wait for the opening", async () => {
    const running = await startSqlService();
    service = running;
    const keys: string[] = [];
    let answerLoad = () => {};
    const loadHeld = new Promise<void>((resolve) => (answerLoad = resolve));
    installAsBridge({
      ...running,
      invoke: async (key: string, args: Record<string, unknown>) => {
        keys.push(key);
        if (key === "plugin:sql|load") await loadHeld;
        return running.invoke(key, args);
      },
    });
    vi.spyOn(console, "log").mockImplementation(() => {});

    // A module that waited for the database at its top level would never finish loading here.
    const storage = await import("./index");
    const rows = Promise.resolve(storage.appDb.select().from(storage.accounts));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(keys).toEqual(["plugin:sql|load"]);

    answerLoad();
    await expect(rows).resolves.toEqual([]);
    expect(keys).toEqual(["plugin:sql|load", "plugin:sql|select"]);
  });

  it("fails every statement with the opening's text when the database cannot be opened, and says why on the console", async () => {
    service = await startSqlServiceOverBrokenDatabase();
    installAsBridge(service);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});

    const storage = await import("./index");
    const failures = await Promise.all(
      [
        storage.appDb.select().from(storage.accounts),
        storage.writeAtomically([
          storage.toStatement(
            storage.appDb
              .insert(storage.accounts)
              .values({ name: "Cash", currency: "USD" }),
          ),
        ]),
      ].map((statement) =>
        Promise.resolve(statement).then(
          () => undefined,
          (reason: unknown) => reason,
        ),
      ),
    );
    const text =
      /error returned from database: \(code: 26\) file is not a database/;
    expect(String(failures[0])).toMatch(text);
    expect(failures[1]).toMatch(text);
    expect(errors.mock.calls[0]?.[0]).toMatch(text);
  });
});
