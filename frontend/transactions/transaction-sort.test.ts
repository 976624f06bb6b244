import { describe, expect, it } from "vitest";
import type { TransactionRow } from "./transaction-reads";
import { sortTransactions } from "./transaction-sort";

const food = { id: "food", name: "food", icon: null, accountId: "a" };
const rent = { id: "rent", name: "Rent", icon: null, accountId: "a" };
const fruit = {
  id: "fruit",
  name: "Apples",
  icon: null,
  categoryId: "food",
  accountId: "a",
};

const row = (id: string, fields: Partial<TransactionRow>): TransactionRow => ({
  id,
  title: "t",
  description: null,
  date: new Date(2025, 0, 1),
  payee: null,
  isTemporary: false,
  amount: 0,
  balance: 0,
  order: 0,
  categoryId: null,
  subCategoryId: null,
  accountId: "a",
  category: null,
  subCategory: null,
  ...fields,
});

// The list's order is a, b, c, d; each case names the ascending and the descending order by one
// column.
describe("sorting the loaded rows", () => {
  it.each<[string, Partial<TransactionRow>[], string, string]>([
    [
      "date",
      [
        { date: new Date(2025, 0, 3) },
        { date: new Date(2024, 11, 31) },
        { date: new Date(2025, 0, 3) },
        { date: new Date(2025, 0, 2) },
      ],
      "bdac",
      "acdb",
    ],
    [
      "description",
      [{ description: "b" }, { description: null }, { description: "B" }, {}],
      "bdac",
      "acbd",
    ],
    [
      "temporary",
      [
        { isTemporary: true },
        { isTemporary: false },
        { isTemporary: true },
        {},
      ],
      "bdac",
      "acbd",
    ],
    [
      "amount",
      [{ amount: 2 }, { amount: -10 }, { amount: 2 }, { amount: 0 }],
      "bdac",
      "acdb",
    ],
    [
      "balance",
      [{ balance: 1.5 }, { balance: 1.25 }, {}, { balance: 9 }],
      "cbad",
      "dabc",
    ],
    [
      "category",
      [
        { category: rent },
        { category: food, subCategory: fruit },
        {},
        { category: food },
      ],
      "cbda",
      "adbc",
    ],
  ])(
    "by %s, equal rows in the list's order",
    (column, fields, ascending, descending) => {
      const rows = fields.map((each, at) => row("abcd"[at], each));
      const ids = (desc: boolean) =>
        sortTransactions(rows, [{ id: column, desc }])
          .map((each) => each.id)
          .join("");
      expect(ids(false)).toBe(ascending);
      expect(ids(true)).toBe(descending);
    },
  );

  it("sorts by a further column among rows equal in the first, and not at all without a sort", () => {
    const rows = [
      row("a", { amount: 1, title: "y" }),
      row("b", { amount: 2, title: "x" }),
      row("c", { amount: 1, title: "X" }),
      row("d", { amount: 2, title: "z" }),
    ];
    const ids = (sorting: Parameters<typeof sortTransactions>[1]) =>
      sortTransactions(rows, sorting)
        .map((each) => each.id)
        .join("");
    expect(
      ids([
        { id: "amount", desc: true },
        { id: "title", desc: false },
      ]),
    ).toBe("bdca");
    expect(sortTransactions(rows, [])).toBe(rows);
  });
});
