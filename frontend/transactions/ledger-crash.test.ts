// The SQL service is killed with SIGKILL at random moments of a burst of ledger operations and
// restarted on the same database; each time, the stored ledger must be exactly the one before or
// after the operation that was running, and hold every operation that was answered as done.
import { rm } from "node:fs/promises";
import { createId } from "@paralleldrive/cuid2";
import { afterAll, expect, it, vi } from "vitest";
import { accounts } from "@/storage/schema";
import {
  describeWithSqlService,
  makeDataHome,
  startSqlService,
} from "@/storage/testing/sql-service";
import { toSeconds } from "./ledger-statements";
import {
  formValues,
  startLedgerFixture,
  valuesOf,
  type LedgerFixture,
} from "./testing/ledger-fixture";
import { LedgerModel, ruleBroken } from "./testing/ledger-model";
import { seeded } from "./testing/seeded-random";

const KILLS = 110;
const SEED = 20260;

/** An operation sent to the ledger and the model of the ledger once it has taken effect. */
interface Operation {
  name: string;
  run(): Promise<void>;
  after: LedgerModel;
  /** What else changes once it has taken effect. */
  took?: () => void;
}

describeWithSqlService("ledger killed at random moments", () => {
  const dataHomes: string[] = [];
  afterAll(async () => {
    vi.restoreAllMocks();
    for (const home of dataHomes)
      await rm(home, { recursive: true, force: true });
  });

  it(`is found before or after the running operation after each of ${KILLS} kills, never between`, async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    const dataHome = await makeDataHome();
    dataHomes.push(dataHome);
    const random = seeded(SEED);
    const below = (count: number) => Math.floor(random() * count);
    const pick = <T>(items: T[]): T => items[below(items.length)];
    const amount = () => (Math.round(random() * 200000 - 100000) || 0) / 100;
    const days = [1, 2, 3, 4, 5].map((n) => new Date(2031, 4, n));

    let model = new LedgerModel();
    let accountIds: string[] = [];
    // An operation whose answer the kill cut off, and an account whose creation it did.
    let unsettled: Operation | undefined;
    let unsure: string | undefined;
    let made = 0;
    const counts = { landed: 0, before: 0, same: 0, ops: 0 };

    const plan = async (fixture: LedgerFixture): Promise<Operation> => {
      const { ledger } = fixture;
      const rows = model.rows();
      const choice = random();
      const after = model.clone();
      if (rows.length === 0 || choice < 0.4) {
        const title = `t${++made}`;
        const accountId = pick(accountIds);
        const values = formValues(title, pick(days), amount());
        after.add({
          title,
          accountId,
          date: toSeconds(values.date),
          amount: values.amount,
        });
        return {
          name: `add ${title}`,
          run: () => ledger.addTransaction(values, accountId),
          after,
        };
      }
      const row = pick(rows);
      if (choice < 0.65) {
        const loaded = await fixture.find(row.accountId, row.title);
        const values = valuesOf(loaded);
        if (random() < 0.6) values.date = pick(days);
        if (random() < 0.6) values.amount = amount();
        after.edit(row.title, {
          date: toSeconds(values.date),
          amount: values.amount,
        });
        return {
          name: `edit ${row.title}`,
          run: () => ledger.editTransaction(loaded, values, row.accountId),
          after,
        };
      }
      if (choice < 0.9) {
        const loaded = await fixture.find(row.accountId, row.title);
        after.remove(row.title);
        return {
          name: `delete ${row.title}`,
          run: () => ledger.deleteTransaction(loaded),
          after,
        };
      }
      const accountId = pick(accountIds);
      // The burst keeps an account to add to: the last one is never deleted.
      if (choice < 0.97 || accountIds.length < 2) {
        return {
          name: `recompute ${accountId}`,
          run: () => ledger.recomputeBalance(accountId),
          after,
        };
      }
      after.removeAccount(accountId);
      return {
        name: `delete account ${accountId}`,
        run: () => ledger.deleteAccount(accountId),
        after,
        took: () => {
          accountIds = accountIds.filter((id) => id !== accountId);
        },
      };
    };

    /** Reads the whole stored ledger and settles the operation the last kill cut off. */
    const check = async (fixture: LedgerFixture, kill: number) => {
      const stored = await fixture.db
        .select({ id: accounts.id })
        .from(accounts);
      const ids = stored.map(({ id }) => id);
      if (unsure && !ids.includes(unsure)) {
        accountIds = accountIds.filter((id) => id !== unsure);
      }
      unsure = undefined;
      const rows = await fixture.rows(ids);
      const context = `after kill ${kill}${unsettled ? `, during ${unsettled.name}` : ""}`;
      expect(ruleBroken(rows), context).toBeUndefined();
      if (unsettled) {
        const before = model.rows();
        const after = unsettled.after.rows();
        expect([before, after], context).toContainEqual(rows);
        const landed = JSON.stringify(rows) === JSON.stringify(after);
        if (JSON.stringify(before) === JSON.stringify(after)) counts.same++;
        else if (landed) counts.landed++;
        else counts.before++;
        if (landed) {
          model = unsettled.after;
          unsettled.took?.();
        }
        unsettled = undefined;
      }
      expect(rows, context).toEqual(model.rows());
    };

    for (let kill = 0; kill <= KILLS; kill++) {
      const service = await startSqlService(dataHome);
      const fixture = await startLedgerFixture(service);
      await check(fixture, kill);
      if (kill === KILLS) {
        await service.stop();
        break;
      }
      while (accountIds.length < 2) {
        const id = createId();
        unsure = id;
        accountIds.push(id);
        await fixture.db
          .insert(accounts)
          .values({ id, name: id, currency: "EUR" });
        unsure = undefined;
      }

      let running: Operation | undefined;
      let killed = false;
      const killing = new Promise<void>((resolve) => {
        setTimeout(
          () => {
            killed = true;
            void service.kill().then(resolve);
          },
          1 + below(60),
        );
      });
      try {
        for (;;) {
          const operation = await plan(fixture);
          running = operation;
          await operation.run();
          running = undefined;
          counts.ops++;
          model = operation.after;
          operation.took?.();
        }
      } catch (failure) {
        // Only the kill may stop the burst; a refusal of the ledger would be a fault.
        expect(killed, `${running?.name}: ${String(failure)}`).toBe(true);
        expect(String(failure)).toMatch(/pirm-sql-lines ended/);
        unsettled = running;
      }
      await killing;
    }

    const cut = counts.landed + counts.before + counts.same;
    console.info(
      `ledger crash test: ${KILLS} kills, ${cut} cut off an operation ` +
        `(found after it ${counts.landed}, before it ${counts.before}, ` +
        `operations that change nothing ${counts.same}); ` +
        `${counts.ops} operations answered as done`,
    );
    // Kills that land only between operations would show nothing.
    expect(counts.landed).toBeGreaterThan(0);
    expect(counts.before).toBeGreaterThan(0);
  }, 120_000);
});
