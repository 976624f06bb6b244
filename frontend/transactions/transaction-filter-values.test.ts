import { describe, expect, it } from "vitest";
import {
  countActiveFilters,
  transactionFilterInput,
  transactionFilterSchema,
} from "./transaction-filter-values";
import {
  defaultTransactionFilters,
  type TransactionFilterValues,
} from "./transaction-filters";

const filters = (change: Partial<TransactionFilterValues>) => ({
  ...defaultTransactionFilters,
  ...change,
});

describe("countActiveFilters", () => {
  it.each<[string, Partial<TransactionFilterValues>, number]>([
    ["nothing by default", {}, 0],
    ["a title", { title: "rent" }, 1],
    ["not a null description", { description: null }, 0],
    ["a false temporary flag", { isTemporary: false }, 1],
    ["an amount bound of 0", { minAmount: 0 }, 1],
    ["both amount bounds", { minAmount: -5, maxAmount: 5 }, 2],
    ["one chosen category", { categoryIds: ["a1"] }, 1],
    ["an empty category list", { categoryIds: [] }, 0],
    [
      "every value",
      {
        title: "a",
        description: "b",
        startDate: new Date(2025, 0, 1),
        endDate: new Date(2025, 0, 2),
        payee: "c",
        isTemporary: true,
        minAmount: 1,
        maxAmount: 2,
        categoryIds: ["a1", "b2"],
      },
      9,
    ],
  ])("counts %s", (_, change, count) => {
    expect(countActiveFilters(filters(change))).toBe(count);
  });
});

describe("transactionFilterSchema", () => {
  it("reads typed amounts as numbers and keeps null for empty ones", () => {
    const input = {
      ...transactionFilterInput(defaultTransactionFilters),
      minAmount: " 0 ",
      maxAmount: null,
    };
    expect(transactionFilterSchema.parse(input)).toEqual(
      filters({ minAmount: 0, maxAmount: null }),
    );
  });

  it("gives each refused field its message", () => {
    const result = transactionFilterSchema.safeParse({
      ...transactionFilterInput(defaultTransactionFilters),
      startDate: undefined,
      endDate: "tomorrow",
      minAmount: "1,5",
      maxAmount: "Infinity",
      categoryIds: ["Food"],
    });
    const messages = result.error?.issues.map((issue) => [
      issue.path.join("."),
      issue.message,
    ]);
    expect(messages).toEqual([
      ["startDate", "Invalid start date"],
      ["endDate", "Invalid end date"],
      ["minAmount", "Invalid amount"],
      ["maxAmount", "Invalid amount"],
      ["categoryIds.0", "Invalid category"],
    ]);
  });

  it("fills the form from an applied filter with its amounts as text", () => {
    expect(
      transactionFilterInput(filters({ minAmount: -2.5, maxAmount: 0 })),
    ).toMatchObject({ minAmount: "-2.5", maxAmount: "0" });
  });
});
