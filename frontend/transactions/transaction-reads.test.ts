import { createId } from "@paralleldrive/cuid2";
import { afterAll, beforeAll, expect, it, vi } from "vitest";
import { desc, eq } from "drizzle-orm";
import { categories, subCategories, transactions } from "@/storage/schema";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import {
  formValues,
  startLedgerFixture,
  type LedgerFixture,
} from "./testing/ledger-fixture";
import {
  defaultTransactionFilters,
  type TransactionFilterValues,
} from "./transaction-filters";
import {
  readAccount,
  readTitlesLike,
  readTransactionList,
} from "./transaction-reads";

const day = (date: number) => new Date(2025, 0, date);

describeWithSqlService("the transactions page's reads", () => {
  let fixture: LedgerFixture;
  let accountId: string;
  let otherAccountId: string;
  const ids = { food: createId(), fruit: createId(), rent: createId() };

  beforeAll(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    fixture = await startLedgerFixture();
    const { db, ledger } = fixture;
    accountId = await fixture.newAccount();
    otherAccountId = await fixture.newAccount();
    await db.insert(categories).values([
      { id: ids.food, name: "Food", icon: null, accountId },
      { id: ids.rent, name: "Rent", icon: null, accountId },
    ]);
    await db.insert(subCategories).values({
      id: ids.fruit,
      name: "Fruit",
      icon: null,
      categoryId: ids.food,
      accountId,
    });
    const add = (title: string, date: number, amount: number, rest = {}) =>
      ledger.addTransaction(
        formValues(title, day(date), amount, rest),
        accountId,
      );
    await add("Salary", 1, 1000, { payee: "Employer" });
    await add("apples", 2, -3, {
      categoryId: ids.food,
      subCategoryId: ids.fruit,
      description: "weekly market",
    });
    await add("Bread", 2, -2, { categoryId: ids.food, isTemporary: true });
    await add("Flat", 3, -500, { categoryId: ids.rent, payee: "Landlord" });
    await add("Refund", 4, 0);
    await ledger.addTransaction(
      formValues("Salary bonus", day(1), 50),
      otherAccountId,
    );
  }, 60_000);

  afterAll(() => fixture.service.stop());

  const titles = async (change: Partial<TransactionFilterValues>) => {
    const rows = await readTransactionList(fixture.db, accountId, {
      ...defaultTransactionFilters,
      ...change,
    });
    return rows.map((row) => row.title);
  };

  it("lists the account's transactions newest first, each with its category and sub-category", async () => {
    const rows = await readTransactionList(
      fixture.db,
      accountId,
      defaultTransactionFilters,
    );
    expect(rows.map((row) => [row.title, row.balance])).toEqual([
      ["Refund", 495],
      ["Flat", 495],
      ["Bread", 995],
      ["apples", 997],
      ["Salary", 1000],
    ]);
    // Every column reads as the query builder's own mapping reads it.
    const built = await fixture.db
      .select()
      .from(transactions)
      .where(eq(transactions.accountId, accountId))
      .orderBy(desc(transactions.date), desc(transactions.order));
    expect(
      rows.map(({ category: _c, subCategory: _s, ...fields }) => fields),
    ).toEqual(built);
    const apples = rows[3];
    expect(apples.category?.name).toBe("Food");
    expect(apples.subCategory?.name).toBe("Fruit");
    expect(rows[4].category).toBeNull();
  });

  it.each<[string, Partial<TransactionFilterValues>, string[]]>([
    ["a title, without regard to case", { title: "APP" }, ["apples"]],
    ["a percent sign typed as a wildcard", { title: "S%y" }, ["Salary"]],
    [
      "a description (never one without)",
      { description: "market" },
      ["apples"],
    ],
    ["a payee", { payee: "lord" }, ["Flat"]],
    ["a start day", { startDate: day(3) }, ["Refund", "Flat"]],
    [
      "an end day, its own transactions included",
      { endDate: day(2) },
      ["Bread", "apples", "Salary"],
    ],
    [
      "a start day after the end day",
      { startDate: day(3), endDate: day(2) },
      [],
    ],
    ["temporary transactions", { isTemporary: true }, ["Bread"]],
    [
      "transactions that are not temporary",
      { isTemporary: false },
      ["Refund", "Flat", "apples", "Salary"],
    ],
    [
      "a minimum of 0, which hides every expense",
      { minAmount: 0 },
      ["Refund", "Salary"],
    ],
    ["an amount range", { minAmount: -3, maxAmount: -2 }, ["Bread", "apples"]],
    [
      "a category, also through its sub-categories",
      { categoryIds: [ids.food] },
      ["Bread", "apples"],
    ],
    ["a sub-category", { categoryIds: [ids.fruit] }, ["apples"]],
    [
      "two categories",
      { categoryIds: [ids.fruit, ids.rent] },
      ["Flat", "apples"],
    ],
    [
      "an empty category list, as no condition",
      { categoryIds: [] },
      ["Refund", "Flat", "Bread", "apples", "Salary"],
    ],
  ])("filters by %s", async (_, change, expected) => {
    expect(await titles(change)).toEqual(expected);
  });

  it("suggests the distinct titles of every account that contain the text", async () => {
    await fixture.ledger.addTransaction(
      formValues("Salary", day(5), 1),
      otherAccountId,
    );
    expect((await readTitlesLike(fixture.db, "sal")).sort()).toEqual([
      "Salary",
      "Salary bonus",
    ]);
  });

  it("reads the route's account, or null when no account has the id", async () => {
    expect(await readAccount(fixture.db, accountId)).toMatchObject({
      id: accountId,
      currency: "EUR",
    });
    expect(await readAccount(fixture.db, "nosuchaccount")).toBeNull();
  });
});
