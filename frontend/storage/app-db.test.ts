import { createId } from "@paralleldrive/cuid2";
import { asc, eq } from "drizzle-orm";
import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  expect,
  it,
  vi,
  type MockInstance,
} from "vitest";
import { createAppDb, type AppDb } from "./app-db";
import { createProxyDriver } from "./proxy-driver";
import {
  accounts,
  categories,
  subCategories,
  transactions,
  widgets,
} from "./schema";
import { SqlDatabase } from "./sql-client";
import {
  describeWithSqlService,
  startSqlService,
  type SqlService,
} from "./testing/sql-service";

describeWithSqlService("appDb over the SQL service", () => {
  let service: SqlService;
  let database: SqlDatabase;
  let appDb: AppDb;
  let log: MockInstance<typeof console.log>;
  // The unique (date, order) index spans every account: each transaction takes its own order.
  let nextOrder = 0;

  beforeAll(async () => {
    service = await startSqlService();
    database = await SqlDatabase.load("sqlite:app.db", service.invoke);
    appDb = createAppDb(createProxyDriver(database));
  });
  afterAll(() => service?.stop());

  beforeEach(() => {
    log = vi.spyOn(console, "log").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  const loggedLines = () => log.mock.calls.map((call) => call[0] as string);

  async function newAccount() {
    const id = createId();
    await appDb
      .insert(accounts)
      .values({ id, name: `Account ${id}`, currency: "EUR" });
    return id;
  }

  function newTransaction(
    accountId: string,
    extra: Partial<typeof transactions.$inferInsert> = {},
  ) {
    return {
      title: "Groceries",
      date: new Date(2024, 0, 15),
      amount: -12.5,
      balance: -12.5,
      order: nextOrder++,
      accountId,
      ...extra,
    };
  }

  it("fills id, isTemporary and absent fields of an insert as specified", async () => {
    const accountId = await newAccount();
    log.mockClear();
    await appDb.insert(transactions).values(newTransaction(accountId));

    const [line] = loggedLines();
    const [statement, params] = line.split(" -- params: ");
    expect(statement).toBe(
      'Query: insert into "transactions" ("id", "title", "description", "date", "payee", ' +
        '"is_temporary", "amount", "balance", "order", "category_id", "sub_category_id", "account_id") ' +
        "values (?, ?, null, ?, null, ?, ?, ?, ?, null, null, ?)",
    );
    const sent = JSON.parse(params) as unknown[];
    expect(sent[0]).toMatch(/^[a-z0-9]{24}$/);
    expect(sent.slice(1)).toEqual([
      "Groceries",
      new Date(2024, 0, 15).getTime() / 1000,
      0,
      -12.5,
      -12.5,
      nextOrder - 1,
      accountId,
    ]);

    const stored = await appDb
      .select()
      .from(transactions)
      .where(eq(transactions.accountId, accountId));
    expect(stored).toEqual([
      expect.objectContaining({
        id: sent[0],
        isTemporary: false,
        description: null,
        payee: null,
        categoryId: null,
        subCategoryId: null,
      }),
    ]);
  });

  it("inserts several rows in one statement, each with its own identifier", async () => {
    const accountId = await newAccount();
    log.mockClear();
    await appDb.insert(categories).values([
      { name: "Food", accountId },
      { name: "Rent", accountId, icon: null },
    ]);
    expect(loggedLines()).toHaveLength(1);
    expect(loggedLines()[0]).toContain("values (?, ?, null, ?), (?, ?, ?, ?)");
    const rows = await appDb
      .select()
      .from(categories)
      .where(eq(categories.accountId, accountId));
    expect(new Set(rows.map((row) => row.id)).size).toBe(2);
  });

  it("reads related records with `with`", async () => {
    const accountId = await newAccount();
    const [food, rent] = [createId(), createId()];
    await appDb.insert(categories).values([
      { id: food, name: "Food", accountId },
      { id: rent, name: "Rent", accountId, icon: "data:image/png;base64,AA==" },
    ]);
    const fruit = createId();
    await appDb
      .insert(subCategories)
      .values({ id: fruit, name: "Fruit", categoryId: food, accountId });
    await appDb.insert(transactions).values([
      newTransaction(accountId, {
        title: "Apples",
        categoryId: food,
        subCategoryId: fruit,
      }),
      newTransaction(accountId, { title: "Loose", isTemporary: true }),
    ]);

    const account = await appDb.query.accounts.findFirst({
      where: eq(accounts.id, accountId),
      with: {
        categories: {
          with: { subCategories: true },
          orderBy: asc(categories.name),
        },
        transactions: {
          with: { category: true, subCategory: true },
          orderBy: asc(transactions.order),
        },
      },
    });

    expect(account?.categories).toEqual([
      {
        id: food,
        name: "Food",
        icon: null,
        accountId,
        subCategories: [
          { id: fruit, name: "Fruit", icon: null, categoryId: food, accountId },
        ],
      },
      {
        id: rent,
        name: "Rent",
        icon: "data:image/png;base64,AA==",
        accountId,
        subCategories: [],
      },
    ]);
    const [apples, loose] = account!.transactions;
    expect(apples).toMatchObject({
      title: "Apples",
      date: new Date(2024, 0, 15),
      isTemporary: false,
      category: { id: food, name: "Food" },
      subCategory: { id: fruit, name: "Fruit" },
    });
    expect(loose).toMatchObject({
      title: "Loose",
      isTemporary: true,
      category: null,
      subCategory: null,
    });
  });

  it("yields nothing from a find-first or get that matches no row", async () => {
    const missing = createId();
    await expect(
      appDb.query.accounts.findFirst({ where: eq(accounts.id, missing) }),
    ).resolves.toBeUndefined();
    await expect(
      appDb.query.transactions.findFirst({
        where: eq(transactions.id, missing),
        with: { category: true },
      }),
    ).resolves.toBeUndefined();
    await expect(
      appDb.select().from(accounts).where(eq(accounts.id, missing)).get(),
    ).resolves.toBeUndefined();
  });

  it("stores a day as whole seconds, dropping the milliseconds", async () => {
    const accountId = await newAccount();
    const id = createId();
    const lastMoment = new Date(2024, 4, 31, 23, 59, 59, 999);
    await appDb
      .insert(transactions)
      .values(newTransaction(accountId, { id, date: lastMoment }));

    const [raw] = await database.select(
      'select "date" from "transactions" where "id" = ?',
      [id],
    );
    expect(raw.date).toBe(Math.floor(lastMoment.getTime() / 1000));
    const read = await appDb.query.transactions.findFirst({
      where: eq(transactions.id, id),
    });
    expect(read?.date).toEqual(new Date(2024, 4, 31, 23, 59, 59, 0));
  });

  it.each([
    [1, true],
    [0, false],
    [2, false],
    ["true", false],
  ])(
    "reads a stored is_temporary of %j as %s",
    async (storedFlag, expected) => {
      const accountId = await newAccount();
      const id = createId();
      await database.execute(
        'insert into "transactions" ("id", "title", "date", "is_temporary", "amount", "balance", "order", "account_id") ' +
          "values (?, 't', 0, ?, 0, 0, ?, ?)",
        [id, storedFlag, nextOrder++, accountId],
      );
      const [plain] = await appDb
        .select()
        .from(transactions)
        .where(eq(transactions.id, id));
      const account = await appDb.query.accounts.findFirst({
        where: eq(accounts.id, accountId),
        with: { transactions: true },
      });
      expect([plain.isTemporary, account?.transactions[0].isTemporary]).toEqual(
        [expected, expected],
      );
    },
  );

  it("stores a widget configuration as its JSON text and reads it back parsed", async () => {
    const accountId = await newAccount();
    const config = {
      type: "Card",
      field: "amount",
      filters: [{ field: "payee", value: 'A "quoted" payee' }],
    };
    const id = createId();
    log.mockClear();
    await appDb.insert(widgets).values({
      id,
      name: "Spent",
      x: 0,
      y: 0,
      width: 2,
      height: 1,
      config,
      accountId,
    });

    expect(loggedLines()[0]).toContain(
      `-- params: [${JSON.stringify(id)}, "Spent", 0, 0, 2, 1, ${JSON.stringify(JSON.stringify(config))}`,
    );
    const [raw] = await database.select(
      'select "config" from "widgets" where "id" = ?',
      [id],
    );
    expect(raw.config).toBe(JSON.stringify(config));
    const account = await appDb.query.accounts.findFirst({
      where: eq(accounts.id, accountId),
      with: { widgets: true },
    });
    expect(account?.widgets[0].config).toEqual(config);
  });

  it("fails a read of a widget whose stored configuration is not JSON", async () => {
    const accountId = await newAccount();
    await database.execute(
      'insert into "widgets" ("id", "name", "x", "y", "width", "height", "config", "account_id") values (?, ?, 0, 0, 1, 1, ?, ?)',
      [createId(), "Broken", "{not json", accountId],
    );
    await expect(
      appDb.select().from(widgets).where(eq(widgets.accountId, accountId)),
    ).rejects.toThrow(SyntaxError);
  });

  it("logs each statement before it is sent, with its parameters when there are any", async () => {
    await appDb.select({ id: accounts.id }).from(accounts);
    await appDb
      .update(accounts)
      .set({ name: "Renamed" })
      .where(eq(accounts.id, "none"));
    await appDb.delete(accounts).where(eq(accounts.id, "none"));
    expect(loggedLines()).toEqual([
      'Query: select "id" from "accounts"',
      'Query: update "accounts" set "name" = ? where "accounts"."id" = ? -- params: ["Renamed", "none"]',
      'Query: delete from "accounts" where "accounts"."id" = ? -- params: ["none"]',
    ]);
  });

  it("answers a built select's rows keyed by column name, as the service does, and logs it", async () => {
    const accountId = await newAccount();
    log.mockClear();
    const rows = await appDb.rows(
      appDb
        .select({ name: accounts.name, id: accounts.id })
        .from(accounts)
        .where(eq(accounts.id, accountId)),
    );
    expect(rows).toEqual([{ name: `Account ${accountId}`, id: accountId }]);
    expect(Object.keys(rows[0])).toEqual(["name", "id"]);
    expect(loggedLines()).toEqual([
      `Query: select "name", "id" from "accounts" where "accounts"."id" = ? -- params: ["${accountId}"]`,
    ]);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(
      appDb.rows({
        toSQL: () => ({ sql: "select * from nowhere", params: [] }),
      }),
    ).rejects.toBe(
      "error returned from database: (code: 1) no such table: nowhere",
    );
    expect(errors).toHaveBeenCalledOnce();
  });

  it("rejects a failing statement with the service's text unchanged and logs it as an error", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const accountId = await newAccount();
    const failure = await appDb
      .insert(accounts)
      .values({ id: accountId, name: "Twice", currency: "EUR" })
      .then(
        () => undefined,
        (reason: unknown) => reason,
      );
    expect(failure).toBe(
      "error returned from database: (code: 1555) UNIQUE constraint failed: accounts.id",
    );
    expect(errors).toHaveBeenCalledWith(failure);
    expect(loggedLines().at(-1)).toMatch(/^Query: insert into "accounts" /);
  });
});
