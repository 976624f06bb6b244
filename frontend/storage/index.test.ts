import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterEach, expect, it, vi } from "vitest";
import {
  describeWithSqlService,
  installAsBridge,
  startSqlService,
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

  it("does not finish loading when the database cannot be opened, and says why on the console", async () => {
    service = await startSqlService();
    installAsBridge(service);
    await mkdir(service.dataDir, { recursive: true });
    await writeFile(
      join(service.dataDir, "app.db"),
      "this is not a database file, just some text".repeat(100),
    );
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});

    const failure = await import("./index").then(
      () => undefined,
      (reason: unknown) => reason,
    );
    expect(failure).toMatch(
      /error returned from database: \(code: 26\) file is not a database/,
    );
    expect(errors).toHaveBeenCalledWith(failure);
  });
});
