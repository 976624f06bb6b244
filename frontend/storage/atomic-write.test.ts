import { eq, sql } from "drizzle-orm";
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
import {
  createAtomicWriter,
  toStatement,
  type WriteAtomically,
} from "./atomic-write";
import { createProxyDriver } from "./proxy-driver";
import { accounts } from "./schema";
import {
  SqlDatabase,
  type ExecuteResult,
  type ServiceRow,
  type SqlStatement,
} from "./sql-client";
import {
  describeWithSqlService,
  startSqlService,
  type SqlService,
} from "./testing/sql-service";

describeWithSqlService("writing atomically", () => {
  let service: SqlService;
  let db: AppDb;
  let write: WriteAtomically;
  let log: MockInstance<typeof console.log>;
  let errors: MockInstance<typeof console.error>;

  beforeAll(async () => {
    service = await startSqlService();
    const database = await SqlDatabase.load("sqlite:app.db", service.invoke);
    db = createAppDb(createProxyDriver(database));
    write = createAtomicWriter(database);
  });
  afterAll(() => service?.stop());
  beforeEach(async () => {
    log = vi.spyOn(console, "log").mockImplementation(() => {});
    errors = vi.spyOn(console, "error").mockImplementation(() => {});
    await db.delete(accounts);
  });
  afterEach(() => vi.restoreAllMocks());

  const names = async () =>
    (await db.select({ name: accounts.name }).from(accounts)).map(
      ({ name }) => name,
    );
  const insert = (id: string, name: string) =>
    toStatement(db.insert(accounts).values({ id, name, currency: "EUR" }));

  it("runs builder and raw statements in order, answering rows or counts for each", async () => {
    const results = await write([
      insert("a1", "Cash"),
      insert("a2", "Bank"),
      toStatement(
        db
          .update(accounts)
          .set({ currency: "USD" })
          .where(eq(accounts.id, "a2")),
      ),
      toStatement(
        sql`select "name", "currency" from "accounts" order by "name"`,
      ),
    ]);

    const [first, second, update, rows] = results as [
      ExecuteResult,
      ExecuteResult,
      ExecuteResult,
      ServiceRow[],
    ];
    expect([first, second, update]).toMatchObject([
      { rowsAffected: 1 },
      { rowsAffected: 1 },
      { rowsAffected: 1 },
    ]);
    expect(second.lastInsertId).toBe(first.lastInsertId + 1);
    expect(rows).toEqual([
      { name: "Bank", currency: "USD" },
      { name: "Cash", currency: "EUR" },
    ]);
    expect(await write([])).toEqual([]);
  });

  it("logs every statement as single statements are logged, before it is sent", async () => {
    const single = vi.fn<(line: string) => void>();
    log.mockImplementation(single);
    await db
      .insert(accounts)
      .values({ id: "s1", name: "Cash", currency: "EUR" });
    const [singleLine] = single.mock.calls.map(([line]) => String(line));
    single.mockClear();

    await write([
      insert("s2", "Cash"),
      toStatement(sql`delete from "accounts" where "id" = ${"s2"}`),
    ]);

    expect(single.mock.calls.map(([line]) => line)).toEqual([
      singleLine.replace('"s1"', '"s2"'),
      'Query: delete from "accounts" where "id" = ? -- params: ["s2"]',
    ]);
  });

  const refusals: {
    name: string;
    statements: () => SqlStatement[];
    error: RegExp;
  }[] = [
    {
      name: "a refused insert after two that succeeded",
      statements: () => [
        insert("r1", "Cash"),
        insert("r2", "Bank"),
        insert("r1", "Again"),
      ],
      error: /^statement 2: .*UNIQUE constraint failed: accounts\.id/,
    },
    {
      name: "a statement the database cannot prepare, between two inserts",
      statements: () => [
        insert("r1", "Cash"),
        { query: "update nowhere set x = 1", values: [] },
        insert("r2", "Bank"),
      ],
      error: /^statement 1: .*no such table: nowhere/,
    },
    {
      name: "an insert refused by a foreign key, after an insert",
      statements: () => [
        insert("r1", "Cash"),
        {
          query:
            'insert into "categories" ("id", "account_id", "name") values (?, ?, ?)',
          values: ["c1", "no-such-account", "Food"],
        },
      ],
      error: /^statement 1: .*FOREIGN KEY constraint failed/,
    },
  ];

  it.each(refusals)(
    "$name leaves nothing of the statements before it",
    async ({ statements, error }) => {
      await db
        .insert(accounts)
        .values({ id: "kept", name: "Kept", currency: "EUR" });

      const failure = await write(statements()).then(
        () => undefined,
        (reason: unknown) => reason,
      );

      expect(failure).toMatch(error);
      expect(errors).toHaveBeenCalledWith(failure);
      expect(await names()).toEqual(["Kept"]);
    },
  );

  it("takes 10,000 overlapping writes, single and batched, refusing none", async () => {
    const writes = Array.from({ length: 10_000 }, (_, n) =>
      n % 2 === 0
        ? db
            .insert(accounts)
            .values({ id: `w${n}`, name: `w${n}`, currency: "EUR" })
            .then(() => undefined)
        : write([
            insert(`w${n}`, `w${n}`),
            toStatement(
              db
                .update(accounts)
                .set({ currency: "USD" })
                .where(eq(accounts.id, `w${n}`)),
            ),
          ]).then(() => undefined),
    );

    const refused = (await Promise.allSettled(writes)).filter(
      (outcome) => outcome.status === "rejected",
    );

    expect(refused).toEqual([]);
    expect(
      await db
        .select({ currency: accounts.currency })
        .from(accounts)
        .then((rows) => rows.filter(({ currency }) => currency === "USD")),
    ).toHaveLength(5_000);
    expect(await names()).toHaveLength(10_000);
  }, 120_000);
});
