import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
  type MockInstance,
} from "vitest";
import { and, eq, inArray, sql } from "drizzle-orm";
import { accounts, transactions } from "@/storage/schema";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { toSeconds } from "./ledger-statements";
import {
  formValues,
  startLedgerFixture,
  valuesOf,
  type LedgerFixture,
} from "./testing/ledger-fixture";
import { LedgerModel } from "./testing/ledger-model";

type Step =
  | { add: string; day: number; amount: number }
  | { edit: string; day?: number; amount?: number; payee?: string }
  | { delete: string }
  | { recompute: true };

const add = (title: string, day: number, amount: number): Step => ({
  add: title,
  day,
  amount,
});
const edit = (
  title: string,
  change: { day?: number; amount?: number; payee?: string },
): Step => ({ edit: title, ...change });
const remove = (title: string): Step => ({ delete: title });
const recompute: Step = { recompute: true };

/** The account an operation works on, and another one holding transactions on the same days. */
interface Ids {
  own: string;
  other: string;
}

/** One transaction of the account after the last step: title, day, order, balance. */
type Expected = [string, number, number, number];

interface LedgerCase {
  name: string;
  before: Step[];
  step: Step;
  after: Expected[];
}

const cases: LedgerCase[] = [
  {
    name: "the first transaction of an empty ledger gets order 0 and its amount as balance",
    before: [],
    step: add("a", 1, 25),
    after: [["a", 1, 0, 25]],
  },
  {
    name: "a transaction dated before every other one raises every later balance",
    before: [add("b", 2, 10), add("c", 3, 5)],
    step: add("a", 1, 7),
    after: [
      ["a", 1, 0, 7],
      ["b", 2, 0, 17],
      ["c", 3, 0, 22],
    ],
  },
  {
    name: "a transaction added to a day holding orders 0 to 2 goes last on it",
    before: [
      add("a", 1, 1),
      add("b", 2, 2),
      add("c", 2, 4),
      add("e", 2, 8),
      add("f", 3, 16),
    ],
    step: add("x", 2, 32),
    after: [
      ["a", 1, 0, 1],
      ["b", 2, 0, 3],
      ["c", 2, 1, 7],
      ["e", 2, 2, 15],
      ["x", 2, 3, 47],
      ["f", 3, 0, 63],
    ],
  },
  {
    name: "deleting order 1 of a day holding orders 0 to 3 closes the gap",
    before: [
      add("p", 1, 1),
      add("a", 2, 2),
      add("b", 2, 4),
      add("c", 2, 8),
      add("e", 2, 16),
      add("f", 3, 32),
    ],
    step: remove("b"),
    after: [
      ["p", 1, 0, 1],
      ["a", 2, 0, 3],
      ["c", 2, 1, 11],
      ["e", 2, 2, 27],
      ["f", 3, 0, 59],
    ],
  },
  {
    name: "deleting the last transaction of a day changes only later days",
    before: [add("a", 1, 1), add("b", 1, 2), add("c", 2, 4)],
    step: remove("b"),
    after: [
      ["a", 1, 0, 1],
      ["c", 2, 0, 5],
    ],
  },
  {
    name: "deleting in a day that holds a transaction moved onto it, stored before the others",
    before: [
      add("x", 1, 1),
      add("a", 2, 2),
      add("b", 2, 4),
      add("c", 2, 8),
      edit("x", { day: 2 }),
    ],
    step: remove("a"),
    after: [
      ["b", 2, 0, 4],
      ["c", 2, 1, 12],
      ["x", 2, 2, 13],
    ],
  },
  {
    name: "nothing is rounded: 0.1 then 0.2 leaves 0.30000000000000004",
    before: [add("a", 1, 0.1)],
    step: add("b", 1, 0.2),
    after: [
      ["a", 1, 0, 0.1],
      ["b", 1, 1, 0.30000000000000004],
    ],
  },
  {
    name: "an edit of the amount recomputes the balances",
    before: [add("a", 1, 1), add("b", 1, 2), add("c", 2, 4)],
    step: edit("b", { amount: 10 }),
    after: [
      ["a", 1, 0, 1],
      ["b", 1, 1, 11],
      ["c", 2, 0, 15],
    ],
  },
  {
    name: "an edit that moves the first transaction of a day to a taken day puts it last there",
    before: [add("a", 1, 1), add("b", 2, 2), add("c", 2, 4), add("e", 3, 8)],
    step: edit("b", { day: 3 }),
    after: [
      ["a", 1, 0, 1],
      ["c", 2, 0, 5],
      ["e", 3, 0, 13],
      ["b", 3, 1, 15],
    ],
  },
  {
    name: "an edit that moves a transaction to an earlier day",
    before: [add("a", 1, 1), add("b", 2, 2), add("c", 3, 4)],
    step: edit("c", { day: 1, amount: 8 }),
    after: [
      ["a", 1, 0, 1],
      ["c", 1, 1, 9],
      ["b", 2, 0, 11],
    ],
  },
  {
    name: "an edit of the payee alone keeps every order and balance",
    before: [add("a", 1, 1), add("b", 1, 2)],
    step: edit("a", { payee: "Corner shop" }),
    after: [
      ["a", 1, 0, 1],
      ["b", 1, 1, 3],
    ],
  },
  {
    name: "a recompute of a ledger that satisfies the rule keeps every value",
    before: [add("a", 1, 0.1), add("b", 1, 0.2), add("c", 2, 0.3)],
    step: recompute,
    after: [
      ["a", 1, 0, 0.1],
      ["b", 1, 1, 0.30000000000000004],
      ["c", 2, 0, 0.6000000000000001],
    ],
  },
];

describeWithSqlService("ledger", () => {
  let fixture: LedgerFixture;
  let log: MockInstance<typeof console.log>;
  // The unique index spans every account of the one database, so each test keeps to a year of
  // its own days.
  let year = 2000;
  let day: (n: number) => Date;

  beforeAll(async () => {
    fixture = await startLedgerFixture();
  });
  afterAll(() => fixture?.service.stop());
  beforeEach(() => {
    log = vi.spyOn(console, "log").mockImplementation(() => {});
    const thisYear = ++year;
    day = (n) => new Date(thisYear, 0, n);
  });
  afterEach(() => vi.restoreAllMocks());

  /** Runs one step through the ledger and the model alike. */
  async function perform(step: Step, accountId: string, model: LedgerModel) {
    if ("add" in step) {
      await fixture.ledger.addTransaction(
        formValues(step.add, day(step.day), step.amount),
        accountId,
      );
      model.add({
        title: step.add,
        accountId,
        date: toSeconds(day(step.day)),
        amount: step.amount,
      });
    } else if ("edit" in step) {
      const loaded = await fixture.find(accountId, step.edit);
      const values = valuesOf(loaded);
      if (step.day !== undefined) values.date = day(step.day);
      values.amount = step.amount ?? values.amount;
      values.payee = step.payee ?? values.payee;
      await fixture.ledger.editTransaction(loaded, values, accountId);
      model.edit(step.edit, {
        date: toSeconds(values.date),
        amount: values.amount,
      });
    } else if ("delete" in step) {
      await fixture.ledger.deleteTransaction(
        await fixture.find(accountId, step.delete),
      );
      model.remove(step.delete);
    } else {
      await fixture.ledger.recomputeBalance(accountId);
    }
  }

  describe.each([
    { neighbour: false, setting: "alone" },
    { neighbour: true, setting: "beside another account on the same days" },
  ])("an account $setting", ({ neighbour }) => {
    it.each(cases)("$name", async ({ before, step, after }) => {
      const model = new LedgerModel();
      const accountId = await fixture.newAccount();
      const otherId = await fixture.newAccount();
      const other = (title: string, n: number, amount: number) =>
        perform(add(title, n, amount), otherId, model);

      if (neighbour) {
        for (const n of [1, 2, 3]) await other(`early ${n}`, n, 1000.25 * n);
      }
      for (const earlier of before) await perform(earlier, accountId, model);
      if (neighbour) await other("late", 2, 0.7);
      await perform(step, accountId, model);

      const stored = await fixture.rows([accountId, otherId]);
      expect(stored).toEqual(model.rows());
      const own = stored.filter((row) => row.accountId === accountId);
      expect(own.map((row) => [row.title, row.date, row.balance])).toEqual(
        after.map(([title, n, , balance]) => [
          title,
          toSeconds(day(n)),
          balance,
        ]),
      );
      // Beside the other account a day's orders count its transactions too; the model checks them.
      if (!neighbour) {
        expect(own.map((row) => row.order)).toEqual(
          after.map(([, , order]) => order),
        );
      }
    });
  });

  it("runs operations started together one after another; a failure stops only its own", async () => {
    const model = new LedgerModel();
    const accountId = await fixture.newAccount();
    await perform(add("c", 1, 1.1), accountId, model);
    await perform(add("e", 2, 2.2), accountId, model);
    const c = await fixture.find(accountId, "c");
    const e = await fixture.find(accountId, "e");
    const { ledger } = fixture;

    const outcomes = await Promise.allSettled([
      ledger.addTransaction(formValues("a", day(1), 0.1), accountId),
      ledger.addTransaction(formValues("lost", day(1), 5), "no-such-account"),
      ledger.addTransaction(formValues("b", day(1), 0.2), accountId),
      ledger.editTransaction(
        c,
        { ...valuesOf(c), date: day(2), amount: 3.3 },
        accountId,
      ),
      ledger.deleteTransaction(e),
      ledger.addTransaction(formValues("f", day(2), 0.4), accountId),
    ]);

    expect(outcomes.map((outcome) => outcome.status)).toEqual([
      "fulfilled",
      "rejected",
      "fulfilled",
      "fulfilled",
      "fulfilled",
      "fulfilled",
    ]);
    expect(String((outcomes[1] as PromiseRejectedResult).reason)).toMatch(
      /FOREIGN KEY constraint failed/,
    );
    model.add({ title: "a", accountId, date: toSeconds(day(1)), amount: 0.1 });
    model.add({ title: "b", accountId, date: toSeconds(day(1)), amount: 0.2 });
    model.edit("c", { date: toSeconds(day(2)), amount: 3.3 });
    model.remove("e");
    model.add({ title: "f", accountId, date: toSeconds(day(2)), amount: 0.4 });
    expect(await fixture.rows([accountId])).toEqual(model.rows());
  });

  it("a second save or delete from the same loaded copy changes nothing more", async () => {
    const model = new LedgerModel();
    const accountId = await fixture.newAccount();
    for (const step of [add("a", 1, 1), add("b", 1, 2), add("c", 2, 4)]) {
      await perform(step, accountId, model);
    }
    const a = await fixture.find(accountId, "a");
    const b = await fixture.find(accountId, "b");
    const moved = { ...valuesOf(b), date: day(2), amount: 8 };
    const { ledger } = fixture;

    await Promise.all([
      ledger.editTransaction(b, moved, accountId),
      ledger.editTransaction(b, moved, accountId),
      ledger.deleteTransaction(a),
      ledger.deleteTransaction(a),
    ]);
    model.edit("b", { date: toSeconds(day(2)), amount: 8 });
    model.remove("a");
    expect(await fixture.rows([accountId])).toEqual(model.rows());

    await expect(
      ledger.editTransaction(a, valuesOf(a), accountId),
    ).rejects.toThrow("The transaction no longer exists.");
  });

  it("deleting an account closes the gaps it leaves in days shared with another account", async () => {
    const gone = await fixture.newAccount();
    const kept = await fixture.newAccount();
    const { ledger } = fixture;
    await ledger.addTransaction(formValues("a", day(1), 1), gone);
    await ledger.addTransaction(formValues("b", day(1), 2), kept);
    await ledger.addTransaction(formValues("c", day(1), 4), gone);
    await ledger.addTransaction(formValues("d", day(1), 8), kept);
    await ledger.addTransaction(formValues("e", day(2), 16), kept);

    await ledger.deleteAccount(gone);

    expect(await fixture.rows([gone, kept])).toEqual([
      {
        title: "b",
        accountId: kept,
        date: toSeconds(day(1)),
        amount: 2,
        order: 0,
        balance: 2,
      },
      {
        title: "d",
        accountId: kept,
        date: toSeconds(day(1)),
        amount: 8,
        order: 1,
        balance: 10,
      },
      {
        title: "e",
        accountId: kept,
        date: toSeconds(day(2)),
        amount: 16,
        order: 0,
        balance: 26,
      },
    ]);
  });

  it("a recompute restores orders and balances a failed operation left broken, keeping each day's order", async () => {
    const model = new LedgerModel();
    const accountId = await fixture.newAccount();
    const otherId = await fixture.newAccount();
    await perform(add("a", 1, 0.1), accountId, model);
    await perform(add("b", 1, 0.2), accountId, model);
    await perform(add("n", 1, 0.3), otherId, model);
    await perform(add("c", 1, 0.4), accountId, model);
    await perform(add("e", 2, 0.5), accountId, model);
    // Gaps in both accounts' orders (moved one at a time, latest first, to stay unique) and
    // balances that are plainly wrong.
    const { db } = fixture;
    for (const [title, order] of [
      ["c", 9],
      ["n", 6],
      ["b", 4],
      ["e", 3],
    ] as const) {
      await db
        .update(transactions)
        .set({ order })
        .where(
          and(
            inArray(transactions.accountId, [accountId, otherId]),
            eq(transactions.title, title),
          ),
        );
    }
    await db
      .update(transactions)
      .set({ balance: 0 })
      .where(eq(transactions.accountId, accountId));

    await fixture.ledger.recomputeBalance(accountId);

    expect(await fixture.rows([accountId, otherId])).toEqual(model.rows());
  });

  it("writes each operation as one batch of a fixed few statements", async () => {
    const accountId = await fixture.newAccount();
    const emptyId = await fixture.newAccount();
    for (let n = 0; n < 30; n++) {
      await fixture.ledger.addTransaction(
        formValues(`t${n}`, day((n % 5) + 1), n),
        accountId,
      );
    }
    const loaded = await fixture.find(accountId, "t7");
    const sent = async (operation: () => Promise<void>) => {
      log.mockClear();
      fixture.commands.length = 0;
      await operation();
      return {
        commands: [...fixture.commands],
        statements: log.mock.calls.map(
          ([line]) => /^Query: (\w+)/.exec(String(line))?.[1],
        ),
      };
    };
    const { ledger } = fixture;

    expect(
      await sent(() =>
        ledger.addTransaction(formValues("new", day(2), 0.5), accountId),
      ),
    ).toEqual({ commands: ["batch"], statements: ["insert", "update"] });
    expect(
      await sent(() =>
        ledger.editTransaction(
          loaded,
          { ...valuesOf(loaded), payee: "Corner shop", isTemporary: true },
          accountId,
        ),
      ),
    ).toEqual({
      commands: ["select", "batch"],
      statements: ["select", "update"],
    });
    expect(
      await sent(() =>
        ledger.editTransaction(
          loaded,
          { ...valuesOf(loaded), date: day(4), amount: 2 },
          accountId,
        ),
      ),
    ).toEqual({
      commands: ["select", "batch"],
      statements: ["select", "update", "update", "update", "update"],
    });
    expect(await sent(() => ledger.deleteTransaction(loaded))).toEqual({
      commands: ["select", "batch"],
      statements: ["select", "delete", "update", "update", "update"],
    });
    expect(await sent(() => ledger.recomputeBalance(emptyId))).toEqual({
      commands: ["batch"],
      statements: ["update", "update", "update"],
    });
    expect(await sent(() => ledger.deleteAccount(emptyId))).toEqual({
      commands: ["batch"],
      statements: ["update", "delete", "update"],
    });
  });

  // A trigger refuses a change the operation makes after its first statements have run.
  const lowersOrder = `new."order" < old."order"`;
  it.each([
    {
      name: "an add before later transactions",
      refuse: `new."balance" <> old."balance"`,
      at: 1,
      run: (ids: Ids) =>
        fixture.ledger.addTransaction(formValues("new", day(1), 5), ids.own),
    },
    {
      name: "an edit that moves a transaction to another day",
      refuse: lowersOrder,
      at: 2,
      run: async (ids: Ids) => {
        const loaded = await fixture.find(ids.own, "a");
        await fixture.ledger.editTransaction(
          loaded,
          { ...valuesOf(loaded), date: day(3) },
          ids.own,
        );
      },
    },
    {
      name: "a delete",
      refuse: lowersOrder,
      at: 2,
      run: async (ids: Ids) =>
        fixture.ledger.deleteTransaction(await fixture.find(ids.own, "a")),
    },
    {
      name: "a recompute",
      refuse: "1",
      at: 2,
      run: (ids: Ids) => fixture.ledger.recomputeBalance(ids.own),
    },
    {
      name: "an account deletion",
      refuse: lowersOrder,
      at: 2,
      run: (ids: Ids) => fixture.ledger.deleteAccount(ids.own),
    },
  ])(
    "$name refused part way leaves the ledger as it was",
    async ({ refuse, at, run }) => {
      const ids = {
        own: await fixture.newAccount(),
        other: await fixture.newAccount(),
      };
      const { ledger, db } = fixture;
      await ledger.addTransaction(formValues("a", day(1), 1), ids.own);
      await ledger.addTransaction(formValues("n", day(1), 2), ids.other);
      await ledger.addTransaction(formValues("b", day(1), 4), ids.own);
      await ledger.addTransaction(formValues("c", day(2), 8), ids.own);
      const before = await fixture.rows([ids.own, ids.other]);
      await db.run(
        sql.raw(`create trigger "refuse" before update on "transactions" when ${refuse}
          begin select raise(abort, 'refused for the test'); end`),
      );
      try {
        await expect(run(ids)).rejects.toMatch(
          new RegExp(`^statement ${at}: .*refused for the test`),
        );
      } finally {
        await db.run(sql.raw(`drop trigger "refuse"`));
      }
      expect(await fixture.rows([ids.own, ids.other])).toEqual(before);
      expect(
        await db.select().from(accounts).where(eq(accounts.id, ids.own)),
      ).toHaveLength(1);
    },
  );
});
