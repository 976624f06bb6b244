import { describe, expect, it } from "vitest";
import { documentOf } from "./backup-document";
import { validateBackup } from "./backup-schema";

const transaction = {
  id: "tx1",
  title: "Bread",
  description: null,
  date: "2024-03-14T22:00:00.000Z",
  payee: "Baker",
  isTemporary: false,
  amount: -2.5,
  balance: -2.5,
  order: 0,
  categoryId: "cat1",
  subCategoryId: null,
};
const widget = {
  id: "wid1",
  name: "Spent",
  x: 0,
  y: 0,
  width: 4,
  height: 2,
  config: {
    type: "Card",
    filters: [],
    convertToAbsolute: false,
    displayValue: "Sum",
    sortByColumns: [],
  },
};
const account = {
  id: "acc1",
  name: "Main",
  currency: "EUR",
  categories: [
    {
      id: "cat1",
      name: "Food",
      icon: null,
      subCategories: [
        { id: "sub1", name: "Café", icon: "data:image/png;base64,AA==" },
      ],
    },
  ],
  transactions: [transaction],
  widgets: [widget],
};

describe("the backup document's schema", () => {
  it("passes a whole document unchanged", () => {
    expect(validateBackup([account])).toEqual([account]);
    expect(validateBackup([])).toEqual([]);
  });

  it("brings a document to its normal form: keys in order, unlisted keys dropped, configurations normalised", () => {
    const scrambled = {
      widgets: [
        {
          ...widget,
          accountId: "acc1",
          config: {
            displayValue: "Sum",
            type: "Card",
            filters: [],
            name: "Spent",
            limit: 5,
          },
        },
      ],
      transactions: [
        {
          ...transaction,
          accountId: "acc1",
          date: "2024-03-15T00:00:00.000+02:00",
        },
      ],
      categories: [
        {
          subCategories: [
            { icon: null, name: "Tea", id: "sub2", categoryId: "cat1" },
          ],
          icon: null,
          name: "Food",
          id: "cat1",
        },
      ],
      currency: "EUR",
      name: "Main",
      id: "acc1",
      version: 2,
    };
    const [normal] = validateBackup([scrambled]);
    expect(JSON.stringify(normal)).toBe(
      JSON.stringify({
        id: "acc1",
        name: "Main",
        currency: "EUR",
        categories: [
          {
            id: "cat1",
            name: "Food",
            icon: null,
            subCategories: [{ id: "sub2", name: "Tea", icon: null }],
          },
        ],
        transactions: [transaction],
        widgets: [widget],
      }),
    );
  });

  const withAccount = (change: Record<string, unknown>) => [
    { ...account, ...change },
  ];
  const withTransaction = (change: Record<string, unknown>) =>
    withAccount({ transactions: [{ ...transaction, ...change }] });

  it.each([
    ["a document that is no list", { accounts: [] }, /expected array/i],
    [
      "an identifier with capitals",
      withAccount({ id: "Acc1" }),
      /Invalid record identifier \(at 0\.id\)/,
    ],
    [
      "an empty identifier",
      withTransaction({ id: "" }),
      /Invalid record identifier \(at 0\.transactions\.0\.id\)/,
    ],
    [
      "a category reference that is no identifier",
      withTransaction({ categoryId: "cat-1" }),
      /Invalid record identifier/,
    ],
    [
      "a day that is no instant",
      withTransaction({ date: "15/03/2024" }),
      /Invalid date \(at 0\.transactions\.0\.date\)/,
    ],
    [
      "a day given as seconds",
      withTransaction({ date: 1710453600 }),
      /at 0\.transactions\.0\.date/,
    ],
    [
      "a flag given as a number",
      withTransaction({ isTemporary: 1 }),
      /at 0\.transactions\.0\.isTemporary/,
    ],
    [
      "an amount that is not finite",
      withTransaction({ amount: Infinity }),
      /at 0\.transactions\.0\.amount/,
    ],
    [
      "an account name that is a number, in the validator's own words",
      withAccount({ name: 5 }),
      /^Invalid input: expected string, received number \(at 0\.name\)$/,
    ],
    [
      "a balance given as text",
      withTransaction({ balance: "3" }),
      /at 0\.transactions\.0\.balance/,
    ],
    [
      "a missing list of widgets",
      withAccount({ widgets: undefined }),
      /at 0\.widgets/,
    ],
    [
      "a title that is null",
      withTransaction({ title: null }),
      /at 0\.transactions\.0\.title/,
    ],
    [
      "a configuration WidgetConfig refuses",
      withAccount({
        widgets: [{ ...widget, config: { type: "Gauge", filters: [] } }],
      }),
      /Invalid widget type \(at 0\.widgets\.0\.config/,
    ],
    [
      "a configuration with a negative limit",
      withAccount({
        widgets: [
          {
            ...widget,
            config: {
              type: "Pie Chart",
              filters: [],
              aggregationOption: "Sum",
              groupByField: "Payee",
              sortBy: "Ascending",
              limit: -1,
            },
          },
        ],
      }),
      /Limit cannot be negative/,
    ],
  ])("refuses %s", (_, document, message) => {
    expect(() => validateBackup(document)).toThrow(message);
  });
});

describe("the document of the stored records", () => {
  it("puts each record under its account and each sub-category under its category, in the order read", () => {
    const day = new Date("2024-03-14T22:00:00.000Z");
    const document = documentOf({
      accounts: [
        { id: "b", name: "B", currency: "USD" },
        { id: "a", name: "A", currency: "EUR" },
      ],
      categories: [
        { id: "c2", name: "Rent", icon: null, accountId: "a" },
        { id: "c1", name: "Food", icon: null, accountId: "b" },
      ],
      subCategories: [
        { id: "s1", name: "Tea", icon: null, categoryId: "c1", accountId: "b" },
      ],
      transactions: [
        {
          id: "t2",
          title: "Two",
          description: null,
          date: day,
          payee: null,
          isTemporary: true,
          amount: 2,
          balance: 3,
          order: 1,
          categoryId: null,
          subCategoryId: null,
          accountId: "a",
        },
        {
          id: "t1",
          title: "One",
          description: "d",
          date: day,
          payee: "p",
          isTemporary: false,
          amount: 1,
          balance: 1,
          order: 0,
          categoryId: "c2",
          subCategoryId: null,
          accountId: "a",
        },
      ],
      widgets: [
        {
          id: "w1",
          name: "W",
          x: 1,
          y: 2,
          width: 3,
          height: 4,
          config: { type: "Card" },
          accountId: "b",
        },
      ],
    });
    expect(document).toEqual([
      {
        id: "b",
        name: "B",
        currency: "USD",
        categories: [
          {
            id: "c1",
            name: "Food",
            icon: null,
            subCategories: [{ id: "s1", name: "Tea", icon: null }],
          },
        ],
        transactions: [],
        widgets: [
          {
            id: "w1",
            name: "W",
            x: 1,
            y: 2,
            width: 3,
            height: 4,
            config: { type: "Card" },
          },
        ],
      },
      {
        id: "a",
        name: "A",
        currency: "EUR",
        categories: [{ id: "c2", name: "Rent", icon: null, subCategories: [] }],
        transactions: [
          {
            id: "t2",
            title: "Two",
            description: null,
            date: "2024-03-14T22:00:00.000Z",
            payee: null,
            isTemporary: true,
            amount: 2,
            balance: 3,
            order: 1,
            categoryId: null,
            subCategoryId: null,
          },
          {
            id: "t1",
            title: "One",
            description: "d",
            date: "2024-03-14T22:00:00.000Z",
            payee: "p",
            isTemporary: false,
            amount: 1,
            balance: 1,
            order: 0,
            categoryId: "c2",
            subCategoryId: null,
          },
        ],
        widgets: [],
      },
    ]);
  });
});
