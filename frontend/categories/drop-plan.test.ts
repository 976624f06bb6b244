import { describe, expect, it } from "vitest";
import type { CategoryWithSubCategories } from "./category-queries";
import { planDrop } from "./drop-plan";

const account = "acct";
const fruit = {
  id: "fruit",
  name: "Fruit",
  icon: null,
  categoryId: "food",
  accountId: account,
};
const food: CategoryWithSubCategories = {
  id: "food",
  name: "Food",
  icon: null,
  accountId: account,
  subCategories: [fruit],
};
const rent: CategoryWithSubCategories = {
  id: "rent",
  name: "Rent",
  icon: "data:image/png;base64,AA==",
  accountId: account,
  subCategories: [],
};
const shown = [food, rent];
const { subCategories: _, ...rentRow } = rent;

describe("planDrop", () => {
  it.each([
    ["a category on its own block", "rent", "rent", { kind: "none" }],
    ["a category outside every block", "rent", null, { kind: "none" }],
    [
      "a category on another block",
      "rent",
      "food",
      { kind: "demote", category: rentRow, parentId: "food" },
    ],
    [
      "a sub-category on another block",
      "food-fruit",
      "rent",
      { kind: "move", subCategoryId: "fruit", parentId: "rent" },
    ],
    [
      "a sub-category on its own category's block",
      "food-fruit",
      "food",
      { kind: "move", subCategoryId: "fruit", parentId: "food" },
    ],
    [
      "a sub-category outside every block",
      "food-fruit",
      null,
      { kind: "promote", subCategory: fruit },
    ],
    [
      "an unknown sub-category outside every block",
      "food-pear",
      null,
      { kind: "none" },
    ],
    [
      "a category the page does not show",
      "gone",
      "food",
      { kind: "unexpected" },
    ],
    [
      "a category that has sub-categories",
      "food",
      "rent",
      { kind: "unexpected" },
    ],
  ])("drops %s", (_, dragged, target, plan) => {
    expect(planDrop(dragged, target, shown)).toEqual(plan);
  });
});
