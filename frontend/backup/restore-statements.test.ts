import { afterAll, beforeAll, beforeEach, expect, it, vi } from "vitest";
import {
  accounts,
  appDb,
  categories,
  connectStorage,
  storedRows,
  subCategories,
  transactions,
  widgets,
} from "@/categories/testing/service-storage";
import {
  createAtomicWriter,
  type WriteAtomically,
} from "@/storage/atomic-write";
import { SqlDatabase } from "@/storage/sql-client";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { documentOf } from "./backup-document";
import { validateBackup, type BackupDocument } from "./backup-schema";
import {
  insertStatement,
  maxBoundValues,
  restoreStatements,
} from "./restore-statements";
import { toStatement } from "@/storage/atomic-write";

vi.mock("@/storage", async () => ({
  ...(await import("@/categories/testing/service-storage")),
  toStatement: (await import("@/storage/atomic-write")).toStatement,
}));

const id = (prefix: string, n: number) =>
  `${prefix}${String(n).padStart(6, "0")}`;

/** Two accounts; the first holds more transactions than one statement can insert. */
function largeDocument(): BackupDocument {
  const day = Date.UTC(2024, 2, 14, 22);
  return validateBackup([
    {
      id: "acc1",
      name: "Main",
      currency: "EUR",
      categories: [
        {
          id: "cat1",
          name: "Food",
          icon: null,
          subCategories: [
            { id: "sub1", name: "Café", icon: "data:image/png;base64,AA==" },
          ],
        },
        { id: "cat2", name: "Rent", icon: null, subCategories: [] },
      ],
      transactions: Array.from({ length: 3000 }, (_, n) => ({
        id: id("tx", n),
        title: `Purchase ${n}`,
        description: n % 2 ? null : "note",
        date: new Date(day + Math.floor(n / 100) * 86_400_000).toISOString(),
        payee: null,
        isTemporary: n % 7 === 0,
        amount: 1 - n / 4,
        balance: n * 1.5,
        order: n % 100,
        categoryId: n % 3 === 0 ? "cat1" : null,
        subCategoryId: n % 3 === 0 ? "sub1" : null,
      })),
      widgets: [
        {
          id: "wid1",
          name: "Spent",
          x: 0,
          y: 0,
          width: 4,
          height: 2,
          config: { type: "Card", filters: [], displayValue: "Sum" },
        },
      ],
    },
    {
      id: "acc2",
      name: "Savings",
      currency: "USD",
      categories: [],
      transactions: [],
      widgets: [],
    },
  ]);
}

async function storedDocument() {
  return validateBackup(
    documentOf({
      accounts: await appDb.select().from(accounts),
      categories: await appDb.select().from(categories),
      subCategories: await appDb.select().from(subCategories),
      transactions: await appDb.select().from(transactions),
      widgets: await appDb.select().from(widgets),
    }),
  );
}

// Rows with every kind of value a column stores: nulls, texts with quotes, instants with a
// fraction of a second, both flags, fractions and negative numbers, a configuration object.
const rowsOf = {
  accounts: [
    { id: "a1", name: 'Main "daily"', currency: "EUR" },
    { id: "a2", name: "Savings", currency: "USD" },
  ],
  categories: [
    { id: "c1", name: "Food", icon: null, accountId: "a1" },
    {
      id: "c2",
      name: "Rent",
      icon: "data:image/png;base64,AA==",
      accountId: "a1",
    },
  ],
  subCategories: [
    { id: "s1", name: "Café", icon: null, categoryId: "c1", accountId: "a1" },
  ],
  transactions: [
    {
      id: "t1",
      title: "Bread",
      description: null,
      date: new Date("2024-03-14T22:00:00.999Z"),
      payee: "Baker's",
      isTemporary: true,
      amount: -2.5,
      balance: -2.5,
      order: 0,
      categoryId: "c1",
      subCategoryId: "s1",
      accountId: "a1",
    },
    {
      id: "t2",
      title: "Salary",
      description: "March",
      date: new Date("1969-12-31T23:59:59.500Z"),
      payee: null,
      isTemporary: false,
      amount: 1000.25,
      balance: 997.75,
      order: 3,
      categoryId: null,
      subCategoryId: null,
      accountId: "a1",
    },
  ],
  widgets: [
    {
      id: "w1",
      name: "Spent",
      x: 0,
      y: 2,
      width: 4,
      height: 2,
      config: { type: "Card", filters: [], displayValue: "Sum" },
      accountId: "a1",
    },
  ],
};

it.each([
  ["accounts", accounts, rowsOf.accounts],
  ["categories", categories, rowsOf.categories],
  ["sub_categories", subCategories, rowsOf.subCategories],
  ["transactions", transactions, rowsOf.transactions],
  ["widgets", widgets, rowsOf.widgets],
] as const)(
  "an insert into %s is the statement the query builder writes",
  (_, table, rows) => {
    const built = toStatement(appDb.insert(table).values(rows as never));
    expect(insertStatement(table, rows as never)).toEqual(built);
    expect(insertStatement(table, rows.slice(0, 1) as never)).toEqual(
      toStatement(appDb.insert(table).values(rows.slice(0, 1) as never)),
    );
  },
);

describeWithSqlService("the restore's statements", () => {
  let service: SqlService;
  let writeAtomically: WriteAtomically;
  beforeAll(async () => {
    service = await connectStorage();
    writeAtomically = createAtomicWriter(
      await SqlDatabase.load("sqlite:app.db", service.invoke),
    );
  });
  afterAll(() => service.stop());

  // What was there before: an account of its own with a category and a transaction.
  beforeEach(async () => {
    await writeAtomically([
      { query: "delete from accounts", values: [] },
      {
        query: "insert into accounts values ('old', 'Old', 'GBP')",
        values: [],
      },
      {
        query: "insert into categories values ('oldcat', 'Old', null, 'old')",
        values: [],
      },
      {
        query:
          "insert into transactions values ('oldtx', 'Old', null, 0, null, 0, 1, 1, 0, 'oldcat', null, 'old')",
        values: [],
      },
    ]);
  });

  it("replace every record by the document's, each statement within the bound-value limit", async () => {
    const document = largeDocument();
    const statements = restoreStatements(document);
    for (const statement of statements) {
      expect(statement.values.length).toBeLessThanOrEqual(maxBoundValues);
    }
    // One delete, one insert of accounts, widgets, categories, one of sub-categories, two of transactions.
    expect(statements).toHaveLength(7);
    await writeAtomically(statements);
    expect(await storedDocument()).toEqual(document);
    expect(await storedRows("select * from accounts where id = 'old'")).toEqual(
      [],
    );
  });

  it("with an empty document leave nothing", async () => {
    await writeAtomically(restoreStatements([]));
    expect(await storedRows("select count(*) as n from accounts")).toEqual([
      { n: 0 },
    ]);
  });

  it("refused by the database leave every record as it was", async () => {
    const before = await storedDocument();
    const document = largeDocument();
    // The first account's transaction names a category of the second, which is inserted later.
    document[1].categories = [
      { id: "late", name: "Late", icon: null, subCategories: [] },
    ];
    document[0].transactions[0].categoryId = "late";
    document[0].transactions[0].subCategoryId = null;
    await expect(writeAtomically(restoreStatements(document))).rejects.toThrow(
      /FOREIGN KEY constraint failed/,
    );
    expect(await storedDocument()).toEqual(before);
  });
});
