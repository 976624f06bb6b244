import { createId } from "@paralleldrive/cuid2";
import { afterAll, beforeAll, beforeEach, expect, it, vi } from "vitest";
import { SqlDatabase } from "@/storage/sql-client";
import {
  describeWithSqlService,
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import {
  ruleBroken,
  type LedgerRow,
} from "@/transactions/testing/ledger-model";
import type { ImportReview } from "./import-review";
import type { ImportRow } from "./import-row";
import { importStatements } from "./import-statements";
import { importInserts } from "./import-write";

// The import's one write against the real SQL service: its batches, its refusal as a whole and
// its place beside other accounts on the days they share.
describeWithSqlService("the import's write", () => {
  let service: SqlService;
  let database: SqlDatabase;

  vi.setConfig({ testTimeout: 180_000 });

  beforeAll(async () => {
    service = await startSqlService();
    database = await SqlDatabase.load("sqlite:app.db", service.invoke);
  });

  afterAll(async () => {
    await service.stop();
  });

  beforeEach(async () => {
    await database.execute('delete from "accounts"');
    for (const id of ["acc", "other"]) {
      await database.execute(
        'insert into "accounts" ("id", "name", "currency") values (?, ?, ?)',
        [id, id, "EUR"],
      );
    }
  });

  const DAY = 86_400;
  const BASE = 1_710_460_800; // 2024-03-15, midnight UTC, in seconds

  /** Stores a transaction as it stands, without any ledger upkeep. */
  const store = (
    accountId: string,
    title: string,
    date: number,
    order: number,
    amount: number,
    balance: number,
    categoryId: string | null = null,
  ) =>
    database.execute(
      'insert into "transactions" ("id", "title", "date", "is_temporary", "amount", "balance", "order", "account_id", "category_id") values (?, ?, ?, 0, ?, ?, ?, ?, ?)',
      [createId(), title, date, amount, balance, order, accountId, categoryId],
    );

  /** Every row of the three tables the import writes, in a stable order. */
  const snapshot = async () => ({
    transactions: await database.select(
      'select * from "transactions" order by "account_id", "date", "order"',
    ),
    categories: await database.select(
      'select * from "categories" order by "id"',
    ),
    subCategories: await database.select(
      'select * from "sub_categories" order by "id"',
    ),
  });

  const ledgerOf = (accountId: string) =>
    database.select(
      'select "title", "date", "order", "amount", "balance", "category_id" as "categoryId", "sub_category_id" as "subCategoryId" from "transactions" where "account_id" = ? order by "date", "order"',
      [accountId],
    );

  const importRow = (
    title: string,
    seconds: number,
    amount: number,
  ): ImportRow => ({
    title,
    date: new Date(seconds * 1000),
    amount,
    description: null,
    payee: null,
    isTemporary: false,
    categoryId: null,
    subCategoryId: null,
  });

  const reviewOf = (
    transactions: ImportRow[],
    newCategories: [string, string][] = [],
    newSubcategories: [string, string, string][] = [],
  ): ImportReview => ({
    transactions,
    newCategories: new Map(newCategories.map(([id, name]) => [id, { name }])),
    newSubcategories: new Map(
      newSubcategories.map(([id, name, categoryId]) => [
        id,
        { name, categoryId },
      ]),
    ),
    totalRows: transactions.length + 1,
  });

  it("writes 10,000 rows in several batches after the other accounts' rows of shared days", async () => {
    process.env.TZ = "UTC";
    await store("acc", "Replaced", BASE, 2, 5, 5);
    // The other account holds orders 0 and 1 on the first day, and 0 on the 28th, which the
    // import's second batch begins in the middle of.
    await store("other", "O1", BASE, 0, 1, 1);
    await store("other", "O2", BASE, 1, 2, 3);
    await store("other", "O3", BASE + 27 * DAY, 0, 4, 7);
    const before = await ledgerOf("other");
    // 100 rows a day over 100 days, in reverse sheet order.
    const rows = Array.from({ length: 10_000 }, (_, i) =>
      importRow(`T${9999 - i}`, BASE + Math.floor((9999 - i) / 100) * DAY, 0.5),
    ).reverse();
    const statements = importStatements(
      importInserts(
        reviewOf(rows, [["cat1", "Food"]], [["sub1", "Lunch", "cat1"]]),
        "acc",
        createId,
      ),
      "acc",
    );
    // Categories, sub-categories, the deletion closing its gaps in three, and four batches of rows.
    expect(statements.length).toBe(2 + 3 + 4);

    await database.batch(statements);

    const ledger = await ledgerOf("acc");
    expect(ledger.length).toBe(10_000);
    expect(ledger.map((row) => row.title)).toEqual(
      rows.map((row) => row.title),
    );
    ledger.forEach((row, i) => {
      const day = Math.floor(i / 100);
      const base = day === 0 ? 2 : day === 27 ? 1 : 0;
      expect(row).toMatchObject({
        date: BASE + day * DAY,
        order: base + (i % 100),
        balance: 0.5 * (i + 1),
      });
    });
    expect(await ledgerOf("other")).toEqual(before);
    expect(
      await database.select(
        'select "id", "name", "account_id" from "categories"',
      ),
    ).toEqual([{ id: "cat1", name: "Food", account_id: "acc" }]);
    expect(
      await database.select(
        'select "id", "name", "category_id", "account_id" from "sub_categories"',
      ),
    ).toEqual([
      { id: "sub1", name: "Lunch", category_id: "cat1", account_id: "acc" },
    ]);
  });

  it("imported again over itself, closes the gaps its old rows leave before the other accounts' rows of shared days", async () => {
    process.env.TZ = "UTC";
    await store("other", "O1", BASE, 0, 1, 1);
    const rows = [
      importRow("A", BASE, 1),
      importRow("B", BASE, 2),
      importRow("C", BASE + DAY, 3),
    ];
    await database.batch(
      importStatements(importInserts(reviewOf(rows), "acc", createId), "acc"),
    );
    await store("other", "O2", BASE, 3, 4, 5); // added after the first import
    const before = await ledgerOf("other");
    await database.batch(
      importStatements(importInserts(reviewOf(rows), "acc", createId), "acc"),
    );
    expect(
      (await ledgerOf("acc")).map((row) => [row.title, row.order, row.balance]),
    ).toEqual([
      ["A", 2, 1],
      ["B", 3, 3],
      ["C", 0, 6],
    ]);
    // Only their orders close up, in the sequence they had.
    expect(await ledgerOf("other")).toEqual(
      before.map((row, i) => ({ ...row, order: i })),
    );
  });

  it("imported over days other accounts share, leaves every day numbered 0, 1, 2, … across accounts and every balance summed", async () => {
    process.env.TZ = "UTC";
    // Both accounts' ledgers as the rule has them, interleaved on the days they share.
    const stored: [string, string, number, number, number, number][] = [
      ["acc", "A1", BASE, 0, 10, 10],
      ["other", "O1", BASE, 1, 1, 1],
      ["acc", "A2", BASE, 2, 20, 30],
      ["other", "O2", BASE + DAY, 0, 2, 3],
      ["acc", "A3", BASE + DAY, 1, 30, 60],
      ["other", "O3", BASE + DAY, 2, 3, 6],
      ["acc", "A4", BASE + 2 * DAY, 0, 40, 100],
      ["other", "O4", BASE + 3 * DAY, 0, 4, 10],
    ];
    for (const row of stored) await store(...row);
    // Every account's rows in ascending ("date", "order").
    const everyRow = async () =>
      (await database.select(
        'select "title", "account_id" as "accountId", "date", "order", "amount", "balance" from "transactions" order by "date", "order"',
      )) as unknown as LedgerRow[];
    expect(ruleBroken(await everyRow())).toBeUndefined();

    // The account's rows as its export holds them, and one more on a day only the other used.
    const rows = [
      importRow("A1", BASE, 10),
      importRow("A2", BASE, 20),
      importRow("A3", BASE + DAY, 30),
      importRow("A4", BASE + 2 * DAY, 40),
      importRow("A5", BASE + 3 * DAY, 50),
    ];
    await database.batch(
      importStatements(importInserts(reviewOf(rows), "acc", createId), "acc"),
    );

    const after = await everyRow();
    expect(ruleBroken(after)).toBeUndefined();
    expect(
      after.map((row) => [row.title, row.date, row.order, row.balance]),
    ).toEqual([
      ["O1", BASE, 0, 1],
      ["A1", BASE, 1, 10],
      ["A2", BASE, 2, 30],
      ["O2", BASE + DAY, 0, 3],
      ["O3", BASE + DAY, 1, 6],
      ["A3", BASE + DAY, 2, 60],
      ["A4", BASE + 2 * DAY, 0, 100],
      ["O4", BASE + 3 * DAY, 0, 10],
      ["A5", BASE + 3 * DAY, 1, 150],
    ]);
  });

  it.each([
    ["the first batch", 5],
    ["the second batch", 4000],
    ["the last row", 4999],
  ])("refused in %s, leaves every table as it was", async (_, refusedAt) => {
    process.env.TZ = "UTC";
    await database.execute(
      `insert into "categories" ("id", "name", "account_id") values ('old', 'Old', 'acc')`,
    );
    await store("acc", "Kept 1", BASE, 0, 5, 5, "old");
    await store("acc", "Kept 2", BASE + DAY, 0, 6, 11);
    await store("other", "Theirs", BASE, 1, 7, 7);
    const before = await snapshot();
    const rows = Array.from({ length: 5000 }, (_, i) =>
      importRow(`T${i}`, BASE + i * 60, 1),
    );
    rows[refusedAt] = { ...rows[refusedAt], subCategoryId: "missing" };
    const statements = importStatements(
      importInserts(
        reviewOf(rows, [["cat1", "New"]], [["sub1", "Sub", "cat1"]]),
        "acc",
        createId,
      ),
      "acc",
    );
    await expect(database.batch(statements)).rejects.toMatch(
      /^statement \d+: .*FOREIGN KEY constraint failed/,
    );
    expect(await snapshot()).toEqual(before);
  });
});
