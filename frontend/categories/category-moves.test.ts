import { sql } from "drizzle-orm";
import { afterAll, beforeAll, beforeEach, expect, it, vi } from "vitest";
import {
  describeWithSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import { runMove } from "./category-moves";
import { deleteCategory } from "./category-writes";
import {
  newAccount,
  newCategory,
  newSubCategory,
  newTransaction,
} from "./testing/fixtures";
import { appDb, connectStorage, storedRows } from "./testing/service-storage";

vi.mock("@/storage", () => import("./testing/service-storage"));

const categoryRows = (accountId: string) =>
  storedRows(
    'select "id", "name", "icon" from "categories" where "account_id" = ? order by "rowid"',
    [accountId],
  );
const subCategoryRows = (accountId: string) =>
  storedRows(
    'select "id", "name", "icon", "category_id" from "sub_categories" where "account_id" = ? order by "rowid"',
    [accountId],
  );
const references = (transactionId: string) =>
  storedRows(
    'select "category_id", "sub_category_id" from "transactions" where "id" = ?',
    [transactionId],
  ).then(([row]) => row);

describeWithSqlService("re-parenting and deleting categories", () => {
  let service: SqlService;
  let accountId: string;

  beforeAll(async () => {
    service = await connectStorage();
  });
  afterAll(() => service?.stop());
  beforeEach(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    accountId = await newAccount();
  });

  it("demotes a category under another, keeping its identifier, icon and transactions", async () => {
    const food = await newCategory(accountId, "Food");
    const snacks = await newCategory(
      accountId,
      "Snacks",
      "data:image/png;base64,AA==",
    );
    const bought = await newTransaction(accountId, snacks.id);

    await runMove({ kind: "demote", category: snacks, parentId: food.id });

    expect(await categoryRows(accountId)).toEqual([
      { id: food.id, name: "Food", icon: null },
    ]);
    expect(await subCategoryRows(accountId)).toEqual([
      {
        id: snacks.id,
        name: "Snacks",
        icon: snacks.icon,
        category_id: food.id,
      },
    ]);
    expect(await references(bought)).toEqual({
      category_id: food.id,
      sub_category_id: snacks.id,
    });
  });

  it("moves a sub-category to another category and its transactions with it", async () => {
    const food = await newCategory(accountId, "Food");
    const leisure = await newCategory(accountId, "Leisure");
    const treats = await newSubCategory(food, "Treats");
    const bought = await newTransaction(accountId, food.id, treats.id);

    await runMove({
      kind: "move",
      subCategoryId: treats.id,
      parentId: leisure.id,
    });

    expect(await subCategoryRows(accountId)).toEqual([
      { id: treats.id, name: "Treats", icon: null, category_id: leisure.id },
    ]);
    expect(await references(bought)).toEqual({
      category_id: leisure.id,
      sub_category_id: treats.id,
    });
  });

  it("promotes a sub-category to a category of its own", async () => {
    const food = await newCategory(accountId, "Food");
    const fruit = await newSubCategory(
      food,
      "Fruit",
      "data:image/webp;base64,AQ==",
    );
    const bought = await newTransaction(accountId, food.id, fruit.id);

    await runMove({ kind: "promote", subCategory: fruit });

    expect(await categoryRows(accountId)).toEqual([
      { id: food.id, name: "Food", icon: null },
      { id: fruit.id, name: "Fruit", icon: fruit.icon },
    ]);
    expect(await subCategoryRows(accountId)).toEqual([]);
    expect(await references(bought)).toEqual({
      category_id: fruit.id,
      sub_category_id: null,
    });
  });

  it("changes nothing when the first statement of a move is refused", async () => {
    const snacks = await newCategory(accountId, "Snacks");
    const bought = await newTransaction(accountId, snacks.id);

    const failure = runMove({
      kind: "demote",
      category: snacks,
      parentId: "nosuchcategory",
    });

    await expect(failure).rejects.toMatch(/FOREIGN KEY constraint failed/);
    expect(await categoryRows(accountId)).toEqual([
      { id: snacks.id, name: "Snacks", icon: null },
    ]);
    expect(await subCategoryRows(accountId)).toEqual([]);
    expect(await references(bought)).toEqual({
      category_id: snacks.id,
      sub_category_id: null,
    });
  });

  it("changes nothing when a later statement of a move is refused", async () => {
    const food = await newCategory(accountId, "Food");
    const snacks = await newCategory(accountId, "Snacks");
    const bought = await newTransaction(accountId, snacks.id);
    await appDb.run(
      sql.raw(`create trigger "refuse" before delete on "categories"
        begin select raise(abort, 'refused for the test'); end`),
    );
    try {
      await expect(
        runMove({ kind: "demote", category: snacks, parentId: food.id }),
      ).rejects.toMatch(/^statement 2: .*refused for the test/);
    } finally {
      await appDb.run(sql.raw(`drop trigger "refuse"`));
    }

    expect(await categoryRows(accountId)).toEqual([
      { id: food.id, name: "Food", icon: null },
      { id: snacks.id, name: "Snacks", icon: null },
    ]);
    expect(await subCategoryRows(accountId)).toEqual([]);
    expect(await references(bought)).toEqual({
      category_id: snacks.id,
      sub_category_id: null,
    });
  });

  it("deletes a category with its sub-categories and clears its transactions' references", async () => {
    const food = await newCategory(accountId, "Food");
    const fruit = await newSubCategory(food, "Fruit");
    const kept = await newCategory(accountId, "Rent");
    const apples = await newTransaction(accountId, food.id, fruit.id);
    const bread = await newTransaction(accountId, food.id);

    await deleteCategory(food);

    expect(await categoryRows(accountId)).toEqual([
      { id: kept.id, name: "Rent", icon: null },
    ]);
    expect(await subCategoryRows(accountId)).toEqual([]);
    for (const transaction of [apples, bread]) {
      expect(await references(transaction)).toEqual({
        category_id: null,
        sub_category_id: null,
      });
    }
  });

  it("deletes a sub-category and leaves its transactions under the category", async () => {
    const food = await newCategory(accountId, "Food");
    const fruit = await newSubCategory(food, "Fruit");
    const apples = await newTransaction(accountId, food.id, fruit.id);

    await deleteCategory(fruit);

    expect(await categoryRows(accountId)).toHaveLength(1);
    expect(await subCategoryRows(accountId)).toEqual([]);
    expect(await references(apples)).toEqual({
      category_id: food.id,
      sub_category_id: null,
    });
  });
});
