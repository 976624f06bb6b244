// The ledger's operations on an account of 50,000 transactions, through the host's SQL service
// (`PIRM_SQL_SERVICE=…/pirm-sql-lines npx vitest bench --run transactions`). The statement log
// is silenced: writing 50,000 lines would measure the terminal.
import { and, asc, desc, eq, gte, lt } from "drizzle-orm";
import { afterAll, bench, vi } from "vitest";
import { transactions, type Transaction } from "@/storage/schema";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { carryFromStart, rewriteBalancesAfter } from "./ledger-statements";
import {
  formValues,
  startLedgerFixture,
  type LedgerFixture,
} from "./testing/ledger-fixture";

const SIZE = 50_000;
const PER_DAY = 7;
// The service takes at most 32766 bound values per statement; a transaction binds 12.
const ROWS_PER_INSERT = 2730;

const dayOf = (n: number) => new Date(2006, 0, 1 + n);
const firstDay = dayOf(0);
const middleDay = dayOf(Math.floor(SIZE / PER_DAY / 2));
const lastDay = dayOf(Math.ceil(SIZE / PER_DAY) - 1);

let fixture: LedgerFixture;
let accountId: string;

/** Stores `SIZE` transactions that already satisfy the rule, seven a day. */
async function fillLedger() {
  let balance = 0;
  let batch: (typeof transactions.$inferInsert)[] = [];
  for (let n = 0; n < SIZE; n++) {
    const amount = (((n * 7919) % 20001) - 10000) / 100;
    balance += amount;
    batch.push({
      title: `t${n}`,
      date: dayOf(Math.floor(n / PER_DAY)),
      amount,
      balance,
      order: n % PER_DAY,
      accountId,
    });
    if (batch.length === ROWS_PER_INSERT || n === SIZE - 1) {
      await fixture.db.insert(transactions).values(batch);
      batch = [];
    }
  }
}

/** Loaded copies of the account's transactions on the days from `from` up to `to`, latest first. */
function loadDays(from: Date, to: Date): Promise<Transaction[]> {
  return fixture.db
    .select()
    .from(transactions)
    .where(
      and(
        eq(transactions.accountId, accountId),
        gte(transactions.date, from),
        lt(transactions.date, to),
      ),
    )
    .orderBy(desc(transactions.date), desc(transactions.order));
}

const dayAfter = (day: Date) =>
  new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1);

// The benchmark runner warms every task up before it runs the suite's hooks, so each task's setup
// waits for the one filled ledger instead.
let filling: Promise<void> | undefined;
function prepare(): Promise<void> {
  filling ??= (async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    fixture = await startLedgerFixture();
    accountId = await fixture.newAccount();
    await fillLedger();
  })();
  return filling;
}

describeWithSqlService("ledger of 50,000 transactions", () => {
  afterAll(async () => {
    vi.restoreAllMocks();
    await fixture?.service.stop();
  });

  let made = 0;
  const add = (day: Date) => () =>
    fixture.ledger.addTransaction(
      formValues(`added ${++made}`, day, 12.34),
      accountId,
    );
  const few = {
    time: 0,
    iterations: 20,
    warmupTime: 0,
    warmupIterations: 2,
    setup: prepare,
  };
  const fewer = { ...few, iterations: 5, warmupIterations: 1 };

  bench("add, dated on the last day", add(lastDay), few);
  bench("add, dated on the middle day", add(middleDay), fewer);
  bench("add, dated on the first day", add(firstDay), fewer);

  let targets: Transaction[] = [];
  const deleteNext = () => {
    const target = targets.shift();
    if (!target) throw new Error("no transaction left to delete");
    return fixture.ledger.deleteTransaction(target);
  };
  bench("delete, on the last day", deleteNext, {
    ...few,
    setup: async () => {
      await prepare();
      targets = await loadDays(lastDay, dayAfter(lastDay));
    },
  });
  bench("delete, on the middle day", deleteNext, {
    ...fewer,
    setup: async () => {
      await prepare();
      targets = await loadDays(middleDay, dayAfter(middleDay));
    },
  });

  let edited: Transaction | undefined;
  bench(
    "edit of the amount (recomputes the account)",
    async () => {
      if (!edited) throw new Error("nothing loaded to edit");
      const amount = edited.amount + 1;
      await fixture.ledger.editTransaction(
        edited,
        { ...edited, amount },
        accountId,
      );
      edited = { ...edited, amount };
    },
    {
      ...fewer,
      setup: async () => {
        await prepare();
        [edited] = await fixture.db
          .select()
          .from(transactions)
          .where(eq(transactions.accountId, accountId))
          .orderBy(asc(transactions.date), asc(transactions.order))
          .limit(1);
      },
    },
  );

  bench("recompute", () => fixture.ledger.recomputeBalance(accountId), fewer);

  // The floor of a recompute and of an edit of the first amount: the one statement that rewrites
  // every balance, sent on its own.
  bench(
    "balance walk alone, from the first transaction",
    async () => {
      await fixture.db.run(rewriteBalancesAfter(accountId, carryFromStart()));
    },
    fewer,
  );
});
