import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  expect,
  it,
  vi,
} from "vitest";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import { toSeconds } from "./ledger-statements";
import {
  formValues,
  startLedgerFixture,
  valuesOf,
  type LedgerFixture,
} from "./testing/ledger-fixture";
import { LedgerModel, type LedgerRow } from "./testing/ledger-model";
import { seeded } from "./testing/seeded-random";

/** One operation of a step: started in call order, then checked and applied to the model. */
interface Planned {
  name: string;
  start(): Promise<void>;
  settle(outcome: PromiseSettledResult<void>): void;
}

const STEPS = 120;

describeWithSqlService("ledger against a model of its rule", () => {
  let fixture: LedgerFixture;

  beforeAll(async () => {
    fixture = await startLedgerFixture();
  });
  afterAll(() => fixture?.service.stop());
  beforeEach(() => {
    vi.spyOn(console, "log").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it.each([11, 23, 37])(
    "keeps the rule through random adds, edits, deletes and recomputes over three accounts (seed %i)",
    async (seed) => {
      const random = seeded(seed);
      const below = (count: number) => Math.floor(random() * count);
      const pick = <T>(items: T[]): T => items[below(items.length)];
      // Cents, so that the order of the additions shows in the last bits of the balances.
      const amount = () => (Math.round(random() * 200000 - 100000) || 0) / 100;
      const days = [1, 2, 3, 4, 5, 6].map((n) => new Date(1990 + seed, 0, n));
      const accountIds = [
        await fixture.newAccount(),
        await fixture.newAccount(),
        await fixture.newAccount(),
      ];
      const model = new LedgerModel();
      const { ledger } = fixture;
      let made = 0;

      const planAdd = (): Planned => {
        const title = `t${++made}`;
        const values = formValues(title, pick(days), amount());
        const accountId = pick(accountIds);
        return {
          name: `add ${title}`,
          start: () => ledger.addTransaction(values, accountId),
          settle(outcome) {
            expect(outcome.status).toBe("fulfilled");
            model.add({
              title,
              accountId,
              date: toSeconds(values.date),
              amount: values.amount,
            });
          },
        };
      };

      // Copies are loaded before a step starts, so later operations of a step may hold stale ones.
      const planEdit = async (row: LedgerRow): Promise<Planned> => {
        const loaded = await fixture.find(row.accountId, row.title);
        const values = valuesOf(loaded);
        const kind = pick(["amount", "day", "both", "payee"] as const);
        if (kind === "amount" || kind === "both") values.amount = amount();
        if (kind === "day" || kind === "both") values.date = pick(days);
        if (kind === "payee") values.payee = `payee ${made}`;
        return {
          name: `edit ${row.title}`,
          start: () => ledger.editTransaction(loaded, values, row.accountId),
          settle(outcome) {
            const exists = model.has(row.title);
            expect(outcome.status).toBe(exists ? "fulfilled" : "rejected");
            if (exists) {
              model.edit(row.title, {
                date: toSeconds(values.date),
                amount: values.amount,
              });
            }
          },
        };
      };

      const planDelete = async (row: LedgerRow): Promise<Planned> => {
        const loaded = await fixture.find(row.accountId, row.title);
        return {
          name: `delete ${row.title}`,
          start: () => ledger.deleteTransaction(loaded),
          settle(outcome) {
            expect(outcome.status).toBe("fulfilled");
            if (model.has(row.title)) model.remove(row.title);
          },
        };
      };

      const planRecompute = (): Planned => {
        const accountId = pick(accountIds);
        return {
          name: `recompute ${accountIds.indexOf(accountId)}`,
          start: () => ledger.recomputeBalance(accountId),
          settle(outcome) {
            expect(outcome.status).toBe("fulfilled");
          },
        };
      };

      const plan = async (rows: LedgerRow[]): Promise<Planned> => {
        const choice = random();
        if (rows.length === 0 || choice < 0.4) return planAdd();
        if (choice < 0.65) return planEdit(pick(rows));
        if (choice < 0.88) return planDelete(pick(rows));
        return planRecompute();
      };

      for (let step = 0; step < STEPS; step++) {
        const rows = model.rows();
        // Now and then several operations are started at once, as quick clicks would.
        const count = random() < 0.15 ? 2 + below(3) : 1;
        const planned: Planned[] = [];
        for (let n = 0; n < count; n++) planned.push(await plan(rows));

        const outcomes = await Promise.allSettled(
          planned.map((operation) => operation.start()),
        );
        planned.forEach((operation, n) => operation.settle(outcomes[n]));

        const names = planned.map((operation) => operation.name).join(", ");
        expect(
          await fixture.rows(accountIds),
          `seed ${seed}, step ${step}: ${names}`,
        ).toEqual(model.rows());
      }
    },
    // Hundreds of committed statements each: a busy machine must not fail the run.
    120_000,
  );
});
