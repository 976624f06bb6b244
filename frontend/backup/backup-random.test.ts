// @vitest-environment node
import { createId } from "@paralleldrive/cuid2";
import { afterAll, beforeAll, expect, it, vi } from "vitest";
import { runMove } from "@/categories/category-moves";
import { deleteCategory } from "@/categories/category-writes";
import {
  accounts,
  appDb,
  categories,
  connectStorage,
  subCategories,
  transactions,
  writeAtomically,
} from "@/categories/testing/service-storage";
import type { ImportRow } from "@/spreadsheet/import-row";
import { importStatements } from "@/spreadsheet/import-statements";
import { importInserts } from "@/spreadsheet/import-write";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import {
  addTransaction,
  deleteAccount,
  deleteTransaction,
  editTransaction,
  recomputeBalance,
} from "@/transactions/ledger";
import { formValues, valuesOf } from "@/transactions/testing/ledger-fixture";
import { seeded } from "@/transactions/testing/seeded-random";
import { backUp, restore } from "./backup-operations";
import { everyRow } from "./testing/every-row";
import {
  accessToken,
  apiHost,
  backupFile,
  stubDrive,
} from "./testing/memory-drive";

vi.mock("@/storage", () => import("@/categories/testing/service-storage"));

const STEPS = 200;
const BACKUP_EVERY = 20;

describeWithSqlService("a backup of records the program kept", () => {
  let service: SqlService;

  beforeAll(async () => {
    service = await connectStorage();
    vi.spyOn(console, "log").mockImplementation(() => {});
  });
  afterAll(async () => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
    await service?.stop();
  });

  it.each([5, 17, 29])(
    "is restored as it was, through random ledger, category, import and account changes over three accounts that share days (seed %i)",
    async (seed) => {
      const random = seeded(seed);
      const below = (count: number) => Math.floor(random() * count);
      const pick = <T>(items: readonly T[]): T => items[below(items.length)];
      // Cents, so that the order of the additions shows in the last bits of the balances.
      const amount = () => (Math.round(random() * 200000 - 100000) || 0) / 100;
      const days = [1, 2, 3, 4, 5].map((n) => new Date(1990 + seed, 5, n));
      await appDb.delete(accounts);
      let made = 0;

      const newAccount = async () => {
        const id = createId();
        await appDb
          .insert(accounts)
          .values({ id, name: `Account ${++made}`, currency: "EUR" });
      };
      for (let n = 0; n < 3; n++) await newAccount();

      const records = async () => ({
        accounts: await appDb.select().from(accounts),
        categories: await appDb.select().from(categories),
        subCategories: await appDb.select().from(subCategories),
        transactions: await appDb.select().from(transactions),
      });

      /** A category choice of the account as the transaction dialog offers it. */
      const choice = async (accountId: string) => {
        const { categories: cats, subCategories: subs } = await records();
        const own = cats.filter((category) => category.accountId === accountId);
        const kind = below(3);
        if (kind === 0 || own.length === 0) {
          return { categoryId: null, subCategoryId: null };
        }
        const category = pick(own);
        const under = subs.filter((sub) => sub.categoryId === category.id);
        return kind === 1 || under.length === 0
          ? { categoryId: category.id, subCategoryId: null }
          : { categoryId: category.id, subCategoryId: pick(under).id };
      };

      const operations = async () => {
        const now = await records();
        const accountId = pick(now.accounts).id;
        const kept = now.transactions;
        const roll = random();
        if (roll < 0.35 || kept.length === 0) {
          const values = formValues(`t${++made}`, pick(days), amount(), {
            ...(await choice(accountId)),
            payee: random() < 0.5 ? "Shop" : null,
          });
          return addTransaction(values, accountId);
        }
        if (roll < 0.5) {
          const transaction = pick(kept);
          const values = valuesOf(transaction);
          if (random() < 0.5) values.amount = amount();
          if (random() < 0.5) values.date = pick(days);
          if (random() < 0.3) {
            Object.assign(values, await choice(transaction.accountId));
          }
          return editTransaction(transaction, values, transaction.accountId);
        }
        if (roll < 0.62) return deleteTransaction(pick(kept));
        if (roll < 0.67) return recomputeBalance(accountId);
        if (roll < 0.77) {
          const parents = now.categories.filter(
            (category) => category.accountId === accountId,
          );
          if (parents.length > 0 && random() < 0.5) {
            const parent = pick(parents);
            await appDb.insert(subCategories).values({
              name: `s${++made}`,
              icon: null,
              categoryId: parent.id,
              accountId,
            });
          } else {
            await appDb
              .insert(categories)
              .values({ name: `c${++made}`, icon: null, accountId });
          }
          return;
        }
        if (roll < 0.9) {
          const cats = now.categories.filter(
            (category) => category.accountId === accountId,
          );
          const subs = now.subCategories.filter(
            (sub) => sub.accountId === accountId,
          );
          const bare = cats.filter(
            (category) => !subs.some((sub) => sub.categoryId === category.id),
          );
          const move = below(3);
          if (move === 0 && bare.length > 0 && cats.length > 1) {
            const category = pick(bare);
            const parent = pick(cats.filter(({ id }) => id !== category.id));
            return runMove({ kind: "demote", category, parentId: parent.id });
          }
          if (move === 1 && subs.length > 0) {
            const sub = pick(subs);
            return runMove({
              kind: "move",
              subCategoryId: sub.id,
              parentId: pick(cats).id,
            });
          }
          if (subs.length > 0) {
            return runMove({ kind: "promote", subCategory: pick(subs) });
          }
          return;
        }
        if (roll < 0.93) {
          const all = [...now.categories, ...now.subCategories].filter(
            (record) => record.accountId === accountId,
          );
          if (all.length > 0) await deleteCategory(pick(all));
          return;
        }
        if (roll < 0.97) {
          // A sheet replaces the account's transactions, its rows at any hour of the days.
          const rows: ImportRow[] = [];
          for (let n = below(6); n >= 0; n--) {
            const instant = new Date(pick(days));
            instant.setHours(below(24), below(60));
            rows.push({
              ...formValues(`i${++made}`, instant, amount()),
              ...(await choice(accountId)),
            });
          }
          const review = {
            transactions: rows,
            newCategories: new Map(),
            newSubcategories: new Map(),
            totalRows: rows.length + 1,
          };
          await writeAtomically(
            importStatements(
              importInserts(review, accountId, createId),
              accountId,
            ),
          );
          return;
        }
        await deleteAccount(accountId);
        await newAccount();
      };

      const drive = stubDrive();
      for (let step = 1; step <= STEPS; step++) {
        await operations();
        if (step % BACKUP_EVERY !== 0) continue;
        const before = await everyRow();
        await backUp(apiHost, accessToken, null);
        await restore(apiHost, accessToken, backupFile);
        expect(await everyRow(), `seed ${seed}, step ${step}`).toEqual(before);
        expect(drive.uploads).toBe(step / BACKUP_EVERY);
      }
    },
    // Hundreds of committed statements each: a busy machine must not fail the run.
    120_000,
  );
});
