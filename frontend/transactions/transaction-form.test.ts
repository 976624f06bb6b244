import { describe, expect, it } from "vitest";
import {
  newTransactionInput,
  transactionFormSchema,
  type TransactionFormInput,
} from "./transaction-form";

const day = new Date(2025, 2, 5);
const form = (
  change: Partial<Record<keyof TransactionFormInput, unknown>>,
) => ({
  ...newTransactionInput(day),
  title: "Rent",
  ...change,
});

/** The message of each refused field, or the parsed values. */
function check(change: Partial<Record<keyof TransactionFormInput, unknown>>) {
  const result = transactionFormSchema.safeParse(form(change));
  if (result.success) return { values: result.data };
  return {
    messages: Object.fromEntries(
      result.error.issues.map((issue) => [issue.path.join("."), issue.message]),
    ),
  };
}

describe("transactionFormSchema", () => {
  it.each([
    ["an empty amount as 0", "", 0],
    ["blanks around the amount", " 42 ", 42],
    ["an exponent", "1e3", 1000],
    ["a negative amount", "-12.5", -12.5],
  ])("reads %s", (_, typed, amount) => {
    expect(check({ amount: typed }).values?.amount).toBe(amount);
  });

  it.each([
    ["a decimal comma", { amount: "1,5" }, { amount: "Amount is invalid" }],
    ["Infinity", { amount: "Infinity" }, { amount: "Amount is invalid" }],
    ["a word", { amount: "ten" }, { amount: "Amount is invalid" }],
    ["an empty title", { title: "" }, { title: "Title is required" }],
    ["a cleared day", { date: undefined }, { date: "Invalid date" }],
    ["an invalid day", { date: new Date(NaN) }, { date: "Invalid date" }],
    [
      "identifiers that are not cuid2 text",
      { categoryId: "Food!", subCategoryId: "ABC" },
      { categoryId: "Invalid category", subCategoryId: "Invalid sub category" },
    ],
    [
      "a description that is no text",
      { description: 3 },
      { description: "Invalid description" },
    ],
    ["a payee that is no text", { payee: false }, { payee: "Invalid payee" }],
    [
      "a flag that is no flag",
      { isTemporary: "yes" },
      { isTemporary: "Invalid value" },
    ],
  ])("refuses %s", (_, change, messages) => {
    expect(check(change).messages).toEqual(messages);
  });

  it("keeps a title of blanks as typed and passes the other values through", () => {
    const values = check({
      title: "   ",
      payee: "Landlord",
      isTemporary: true,
      categoryId: "k2l7wq0x9m3n4b5v6c8z1a2s",
      subCategoryId: null,
    }).values;
    expect(values).toEqual({
      title: "   ",
      description: null,
      date: day,
      payee: "Landlord",
      isTemporary: true,
      amount: 0,
      categoryId: "k2l7wq0x9m3n4b5v6c8z1a2s",
      subCategoryId: null,
    });
  });
});
