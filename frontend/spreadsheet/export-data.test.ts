import * as ExcelJS from "exceljs";
import { afterAll, afterEach, beforeAll, expect, it, vi } from "vitest";
import type * as Storage from "@/storage";
import {
  describeWithSqlService,
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { installWithFakeFiles, type FakeFiles } from "./testing/file-service";

describeWithSqlService("exporting every account", () => {
  let service: SqlService;
  let fake: FakeFiles;
  let storage: typeof Storage;
  let exportAllAccounts: typeof import("./export-data").exportAllAccounts;
  const selects: string[] = [];

  // The workbook library is large: on a busy machine loading it takes a while.
  vi.setConfig({ testTimeout: 30_000 });

  beforeAll(async () => {
    service = await startSqlService();
    fake = installWithFakeFiles(service);
    vi.spyOn(console, "log").mockImplementation((line: string) => {
      if (/^Query: select/.test(line)) selects.push(line);
    });
    storage = await import("@/storage");
    ({ exportAllAccounts } = await import("./export-data"));
  }, 60_000);

  afterEach(async () => {
    fake.files.clear();
    fake.calls.length = 0;
    selects.length = 0;
    await storage.appDb.delete(storage.accounts);
  });

  afterAll(async () => {
    vi.restoreAllMocks();
    await service.stop();
  });

  const day = (y: number, m: number, d: number) => new Date(y, m - 1, d);

  it("writes nothing when there is no account", async () => {
    expect(await exportAllAccounts()).toBe("no-accounts");
    expect(fake.calls).toEqual([]);
    expect(selects).toHaveLength(1);
  });

  it("writes one workbook in one write, each account's rows in ledger order", async () => {
    const { appDb, accounts, categories, subCategories, transactions } =
      storage;
    await appDb.insert(accounts).values([
      { id: "a1", name: "Cash", currency: "EUR" },
      { id: "a2", name: "Empty", currency: "USD" },
    ]);
    await appDb
      .insert(categories)
      .values({ id: "c1", name: "Food", accountId: "a1" });
    await appDb
      .insert(subCategories)
      .values({ id: "s1", name: "Bakery", categoryId: "c1", accountId: "a1" });
    // Stored out of order: the export sorts by day, then by order within the day.
    const row = { accountId: "a1", amount: -1 };
    await appDb.insert(transactions).values([
      { ...row, title: "third", date: day(2024, 3, 16), order: 0, balance: 7 },
      { ...row, title: "second", date: day(2024, 3, 15), order: 1, balance: 8 },
      {
        ...row,
        title: "first",
        date: day(2024, 3, 15),
        order: 0,
        balance: 9,
        categoryId: "c1",
        subCategoryId: "s1",
        isTemporary: true,
      },
    ]);

    const now = new Date(2026, 11, 14, 9, 5);
    expect(await exportAllAccounts(() => now)).toBe("exported");

    const name = "Pirm export December 14th, 2026 09.05.xlsx";
    expect(fake.calls.map(({ key }) => key)).toEqual([
      "plugin:fs|create",
      "plugin:fs|write",
      "plugin:resources|close",
    ]);
    expect(fake.calls[0].args).toEqual({
      path: name,
      options: { baseDir: 7 },
    });
    expect(fake.calls[2].args).toEqual({ rid: fake.calls[1].args.rid });
    expect(selects).toHaveLength(3);

    const workbook = new ExcelJS.Workbook();
    await workbook.xlsx.load(new Uint8Array(fake.files.get(name)!).buffer);
    expect(workbook.worksheets.map((sheet) => sheet.name)).toEqual([
      "Cash (EUR)",
      "Empty (USD)",
    ]);
    const cash = workbook.worksheets[0];
    const column = (letter: string) => cash.getColumn(letter).values.slice(2);
    expect(column("A")).toEqual([1, 2, 3]);
    expect(column("C")).toEqual(["first", "second", "third"]);
    expect(column("B")).toEqual([
      day(2024, 3, 15),
      day(2024, 3, 15),
      day(2024, 3, 16),
    ]);
    expect(column("F")).toEqual(["Food"]);
    expect(column("G")).toEqual(["Bakery"]);
    expect(column("I")).toEqual([9, 8, 7]);
    expect(column("J")).toEqual(["Yes", "No", "No"]);
    expect(workbook.worksheets[1].rowCount).toBe(1);
  });

  it("closes the file when the write fails, and fails", async () => {
    await storage.appDb
      .insert(storage.accounts)
      .values({ name: "Cash", currency: "EUR" });
    fake.failNextWrite("failed to write: No space left on device");
    await expect(exportAllAccounts()).rejects.toBe(
      "failed to write: No space left on device",
    );
    expect(fake.calls.map(({ key }) => key)).toEqual([
      "plugin:fs|create",
      "plugin:fs|write",
      "plugin:resources|close",
    ]);
  });
});
