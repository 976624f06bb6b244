import { createId } from "@paralleldrive/cuid2";
import { afterAll, beforeAll, beforeEach, expect, it, vi } from "vitest";
import { categories, subCategories, widgets } from "@/storage/schema";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import {
  startWidgetFixture,
  type WidgetFixture,
} from "./testing/widget-fixture";
import { readWidgetList } from "./widget-reads";
import {
  loadCardData,
  loadPieData,
  loadSeriesData,
  loadTableData,
} from "./widget-statements";
import type {
  AggregationFunction,
  BarChartConfig,
  CardConfig,
  PieChartConfig,
  TableConfig,
  WidgetFilter,
} from "./widget.type";

// A zone far from UTC, where a local midnight falls on the day before in UTC: a statement that
// read the days in UTC would put them in the wrong month. The service started below inherits it.
const originalZone = process.env.TZ;
process.env.TZ = "Pacific/Auckland";

const on = (year: number, month: number, day: number) =>
  new Date(year, month - 1, day);
const seconds = (date: Date) => date.getTime() / 1000;

const filter = (
  field: WidgetFilter["field"],
  operator: string,
  value: unknown,
  reverseFilter = false,
) => ({ field, operator, value, reverseFilter }) as WidgetFilter;

const bar = (change: Partial<BarChartConfig>): BarChartConfig => ({
  type: "Bar Chart",
  filters: [],
  convertToAbsolute: false,
  xAxis: "Month",
  aggregationOption: "Sum",
  groupBy: null,
  sortBy: "Ascending",
  limit: 0,
  ...change,
});
const table = (change: Partial<TableConfig>): TableConfig => ({
  type: "Table",
  filters: [],
  convertToAbsolute: false,
  tableColumns: [{ column: "Title" }],
  groupByColumns: [],
  sortByColumns: [],
  limit: 0,
  ...change,
});
const card = (change: Partial<CardConfig>): CardConfig => ({
  type: "Card",
  filters: [],
  convertToAbsolute: false,
  displayValue: "Sum",
  sortByColumns: [],
  ...change,
});

describeWithSqlService("a widget's statements", () => {
  let fixture: WidgetFixture;
  let account: string;
  let otherAccount: string;
  const ids = {
    food: createId(),
    otherFood: createId(),
    rent: createId(),
    fruit: createId(),
    foodOfOtherAccount: createId(),
  };

  beforeAll(async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    fixture = await startWidgetFixture();
    account = await fixture.newAccount();
    otherAccount = await fixture.newAccount();
    const { db } = fixture;
    await db.insert(categories).values([
      { id: ids.food, name: "Food", accountId: account },
      { id: ids.otherFood, name: "Food", accountId: account },
      { id: ids.rent, name: "Rent", accountId: account },
      { id: ids.foodOfOtherAccount, name: "Food", accountId: otherAccount },
    ]);
    await db.insert(subCategories).values({
      id: ids.fruit,
      name: "Fruit",
      categoryId: ids.food,
      accountId: account,
    });
    const mine = { accountId: account };
    await fixture.addTransactions([
      {
        ...mine,
        title: "Salary",
        date: on(2024, 12, 20),
        amount: 1000,
        balance: 1000,
        payee: "Employer",
      },
      {
        ...mine,
        title: "Coffee",
        date: on(2025, 1, 5),
        amount: -4,
        balance: 996,
        payee: "Cafe",
        description: "hot",
        categoryId: ids.food,
      },
      {
        ...mine,
        title: "Morning coffee",
        date: on(2025, 1, 5),
        amount: -6,
        balance: 990,
        payee: "Cafe",
        categoryId: ids.food,
      },
      {
        ...mine,
        title: "Rent",
        date: on(2025, 2, 1),
        amount: -500,
        balance: 490,
        payee: "Landlord",
        description: "flat",
        categoryId: ids.rent,
      },
      {
        ...mine,
        title: "Apples",
        date: on(2025, 2, 10),
        amount: -10,
        balance: 480,
        payee: "Market",
        categoryId: ids.food,
        subCategoryId: ids.fruit,
      },
      {
        ...mine,
        title: "Groceries",
        date: on(2025, 2, 10),
        amount: -30,
        balance: 450,
        categoryId: ids.otherFood,
      },
      {
        ...mine,
        title: "Bonus",
        date: on(2025, 2, 15),
        amount: 999,
        balance: 1449,
        payee: "Employer",
        categoryId: ids.rent,
        isTemporary: true,
      },
      {
        accountId: otherAccount,
        title: "Other",
        date: on(2025, 2, 10),
        amount: -77,
        balance: -77,
        payee: "Cafe",
        categoryId: ids.foodOfOtherAccount,
      },
    ]);
  }, 60_000);

  afterAll(async () => {
    vi.restoreAllMocks();
    await fixture?.service.stop();
    process.env.TZ = originalZone;
  });

  beforeEach(() => fixture.clear());

  const series = (config: BarChartConfig) =>
    loadSeriesData(fixture.db, account, config);
  const titles = async (filters: WidgetFilter[]) => {
    const rows = await loadTableData(
      fixture.db,
      account,
      table({
        filters,
        sortByColumns: [{ column: "Title", order: "Ascending" }],
      }),
    );
    return rows.map((row) => row.Title);
  };

  it("sends a bar chart's statement as written, with every value bound", async () => {
    const data = await series(
      bar({
        xAxis: "Month",
        sortBy: "Descending",
        filters: [
          filter("Payee", "Equals", "Cafe"),
          filter("Amount", "Less Than", -5, true),
        ],
      }),
    );
    expect(fixture.sent).toEqual([
      {
        sql:
          `select ifnull(strftime('%Y-%m', "transactions"."date", 'unixepoch', 'localtime'), 'N/A'), sum("transactions"."amount"), '' ` +
          `from "transactions" left join "categories" on "categories"."id" = "transactions"."category_id" ` +
          `left join "sub_categories" on "sub_categories"."id" = "transactions"."sub_category_id" ` +
          `where ("transactions"."payee" = ? and not "transactions"."amount" < ? and "transactions"."is_temporary" = ? and "transactions"."account_id" = ?) ` +
          `group by strftime('%Y-%m', "transactions"."date", 'unixepoch', 'localtime') ` +
          `order by strftime('%Y-%m', "transactions"."date", 'unixepoch', 'localtime') desc nulls last`,
        params: ["Cafe", -5, 0, account],
      },
    ]);
    // "Morning coffee" is below -5; "Other" belongs to the other account.
    expect(data).toEqual({
      values: [{ x: "2025-01", Amount: -4 }],
      keys: ["Amount"],
    });
  });

  it.each<[AggregationFunction, boolean, [number, number]]>([
    ["Count", false, [1, 5]],
    ["Sum", false, [1000, -550]],
    ["Average", false, [1000, -110]],
    ["Max", false, [1000, -4]],
    ["Min", false, [1000, -500]],
    ["Count", true, [1, 5]],
    ["Sum", true, [1000, 550]],
    ["Average", true, [1000, 110]],
    ["Max", true, [1000, 500]],
    ["Min", true, [1000, 4]],
  ])(
    "aggregates %s per year (absolute amounts: %s)",
    async (aggregation, absolute, [of2024, of2025]) => {
      const data = await series(
        bar({
          xAxis: "Year",
          aggregationOption: aggregation,
          convertToAbsolute: absolute,
        }),
      );
      expect(data.values).toEqual([
        { x: "2024", Amount: of2024 },
        { x: "2025", Amount: of2025 },
      ]);
    },
  );

  it("keeps two categories of one name apart and puts the uncategorised last in both orders", async () => {
    const ascending = await series(bar({ xAxis: "Category" }));
    expect(ascending.values.map((record) => record.x)).toEqual([
      "Food",
      "Food",
      "Rent",
      "N/A",
    ]);
    expect(
      ascending.values
        .slice(0, 2)
        .map((record) => record.Amount)
        .sort(),
    ).toEqual([-20, -30]);
    const descending = await series(
      bar({ xAxis: "Category", sortBy: "Descending" }),
    );
    expect(
      descending.values.map((record) => [record.x, record.Amount]),
    ).toEqual([
      ["Rent", -500],
      expect.arrayContaining(["Food"]),
      expect.arrayContaining(["Food"]),
      ["N/A", 1000],
    ]);
  });

  it.each<["Ascending" | "Descending", string[]]>([
    ["Ascending", ["Cafe", "Employer", "Landlord", "Market", "N/A"]],
    ["Descending", ["Market", "Landlord", "Employer", "Cafe", "N/A"]],
  ])(
    "orders payees %s with the rows without one last",
    async (sortBy, labels) => {
      const data = await series(
        bar({ xAxis: "Payee", aggregationOption: "Count", sortBy }),
      );
      expect(data.values.map((record) => record.x)).toEqual(labels);
    },
  );

  it("labels days by their seconds and sub-categories by name", async () => {
    const days = await series(
      bar({ xAxis: "Date", aggregationOption: "Count", sortBy: "Descending" }),
    );
    expect(days.values.slice(0, 2)).toEqual([
      { x: seconds(on(2025, 2, 10)), Amount: 2 },
      { x: seconds(on(2025, 2, 1)), Amount: 1 },
    ]);
    const fruit = await series(
      bar({ xAxis: "Subcategory", aggregationOption: "Count" }),
    );
    expect(fruit.values).toEqual([
      { x: "Fruit", Amount: 1 },
      { x: "N/A", Amount: 5 },
    ]);
  });

  it("pivots grouped rows into one record per month with every series", async () => {
    const data = await series(
      bar({ xAxis: "Month", groupBy: { field: "Category", isStacked: true } }),
    );
    expect(data.keys).toEqual(["Food", "N/A", "Rent"]);
    expect(data.values).toEqual([
      { x: "2024-12", Food: 0, "N/A": 1000, Rent: 0 },
      { x: "2025-01", Food: -10, "N/A": 0, Rent: 0 },
      // Both categories named Food answer a row; the later one's value stands.
      {
        x: "2025-02",
        Food: expect.toBeOneOf([-10, -30]) as unknown,
        "N/A": 0,
        Rent: -500,
      },
    ]);
  });

  it("keeps the statement's order of years, newest first, when grouping", async () => {
    const data = await series(
      bar({
        xAxis: "Year",
        sortBy: "Descending",
        groupBy: { field: "Month", isStacked: false },
      }),
    );
    expect(data.keys).toEqual(["2024-12", "2025-01", "2025-02"]);
    expect(data.values).toEqual([
      { x: "2025", "2024-12": 0, "2025-01": -10, "2025-02": -540 },
      { x: "2024", "2024-12": 1000, "2025-01": 0, "2025-02": 0 },
    ]);
  });

  it("tells the label from the series when both name the same field", async () => {
    const data = await series(
      bar({
        xAxis: "Month",
        aggregationOption: "Count",
        groupBy: { field: "Month", isStacked: false },
      }),
    );
    expect(fixture.sent[0].sql).toContain(
      `'N/A') as "x", count(*) as "y", ifnull(`,
    );
    expect(data.values).toEqual([
      { x: "2024-12", "2024-12": 1, "2025-01": 0, "2025-02": 0 },
      { x: "2025-01", "2024-12": 0, "2025-01": 2, "2025-02": 0 },
      { x: "2025-02", "2024-12": 0, "2025-01": 0, "2025-02": 3 },
    ]);
  });

  it.each([
    [2, ["2024-12", "2025-01"]],
    [2.7, ["2024-12", "2025-01"]],
    [0, ["2024-12", "2025-01", "2025-02"]],
  ])(
    "keeps the first %s labels of a chart after sorting",
    async (limit, labels) => {
      const data = await series(bar({ limit }));
      expect(data.values.map((record) => record.x)).toEqual(labels);
      expect(fixture.sent[0].sql).not.toContain("limit");
    },
  );

  it("sends a pie's statement with its limit bound", async () => {
    const pie: PieChartConfig = {
      type: "Pie Chart",
      filters: [],
      convertToAbsolute: false,
      aggregationOption: "Count",
      groupByField: "Payee",
      sortBy: "Descending",
      limit: 3,
    };
    const slices = await loadPieData(fixture.db, account, pie);
    expect(fixture.sent).toEqual([
      {
        sql:
          `select ifnull("transactions"."payee", 'N/A'), count(*) ` +
          `from "transactions" left join "categories" on "categories"."id" = "transactions"."category_id" ` +
          `left join "sub_categories" on "sub_categories"."id" = "transactions"."sub_category_id" ` +
          `where ("transactions"."is_temporary" = ? and "transactions"."account_id" = ?) ` +
          `group by "transactions"."payee" order by "transactions"."payee" desc nulls last limit ?`,
        params: [0, account, 3],
      },
    ]);
    expect(slices).toEqual([
      { group: "Market", value: 1 },
      { group: "Landlord", value: 1 },
      { group: "Employer", value: 1 },
    ]);
    const all = await loadPieData(fixture.db, account, { ...pie, limit: 0.5 });
    expect(all.map((slice) => slice.group)).toEqual([
      "Market",
      "Landlord",
      "Employer",
      "Cafe",
      "N/A",
    ]);
  });

  it.each<[string, WidgetFilter[], string[]]>([
    [
      "Includes without wildcards matches the whole text in any case",
      [filter("Title", "Includes", "coffee")],
      ["Coffee"],
    ],
    [
      "Includes with wildcards",
      [filter("Title", "Includes", "%coffee%")],
      ["Coffee", "Morning coffee"],
    ],
    ["Equals keeps the case", [filter("Title", "Equals", "coffee")], []],
    [
      "a payee, never a temporary transaction",
      [filter("Payee", "Equals", "Employer")],
      ["Salary"],
    ],
    [
      "a reversed payee leaves out the rows without one",
      [filter("Payee", "Equals", "Cafe", true)],
      ["Apples", "Rent", "Salary"],
    ],
    [
      "a reversed description leaves out the rows without one",
      [filter("Description", "Equals", "hot", true)],
      ["Rent"],
    ],
    [
      "two filters hold together",
      [filter("Payee", "Equals", "Cafe"), filter("Amount", "Less Than", -5)],
      ["Morning coffee"],
    ],
    [
      "an amount above",
      [filter("Amount", "Greater Than", -6)],
      ["Coffee", "Salary"],
    ],
    ["an amount equal", [filter("Amount", "Equals", -10)], ["Apples"]],
    [
      "a category, with its sub-categories' rows",
      [filter("Category", "One Of", [ids.food])],
      ["Apples", "Coffee", "Morning coffee"],
    ],
    [
      "a sub-category and a category",
      [filter("Category", "One Of", [ids.fruit, ids.otherFood])],
      ["Apples", "Groceries"],
    ],
    ["One Of nothing", [filter("Category", "One Of", [])], []],
    [
      "One Of nothing, reversed",
      [filter("Category", "One Of", [], true)],
      ["Apples", "Coffee", "Groceries", "Morning coffee", "Rent", "Salary"],
    ],
    [
      "a reversed category leaves out the uncategorised",
      [filter("Category", "One Of", [ids.food], true)],
      ["Groceries", "Rent"],
    ],
    [
      "a day",
      [filter("Date", "Equals", on(2025, 2, 10))],
      ["Apples", "Groceries"],
    ],
    [
      "after a day, the day included",
      [filter("Date", "After", on(2025, 2, 1))],
      ["Apples", "Groceries", "Rent"],
    ],
    [
      "before a day, the day included",
      [filter("Date", "Before", on(2025, 1, 5))],
      ["Coffee", "Morning coffee", "Salary"],
    ],
    [
      "a day read back as ISO 8601 text",
      [filter("Date", "Equals", on(2025, 2, 10).toISOString())],
      ["Apples", "Groceries"],
    ],
  ])("filters by %s", async (_case, filters, expected) => {
    expect(await titles(filters)).toEqual(expected);
  });

  it.each<[string, WidgetFilter, string[]]>([
    [
      "today",
      filter("Date", "Before", "Today"),
      ["Apples", "Coffee", "Groceries", "Morning coffee", "Rent", "Salary"],
    ],
    [
      "the week's Monday",
      filter("Date", "Equals", "First Day of This Week"),
      ["Apples", "Groceries"],
    ],
    [
      "the month's first day",
      filter("Date", "After", "First Day of This Month"),
      ["Apples", "Groceries", "Rent"],
    ],
    [
      "the quarter's first day, in December",
      filter("Date", "After", "First Day of This Quarter"),
      ["Apples", "Coffee", "Groceries", "Morning coffee", "Rent", "Salary"],
    ],
    [
      "the year's first day",
      filter("Date", "After", "First Day of This Year"),
      ["Apples", "Coffee", "Groceries", "Morning coffee", "Rent"],
    ],
    ["five days ago", filter("Date", "Equals", 5), ["Apples", "Groceries"]],
    [
      "41 days ago, across a month",
      filter("Date", "Equals", 41),
      ["Coffee", "Morning coffee"],
    ],
  ])(
    "resolves %s on the afternoon of Saturday 15 February 2025",
    async (_case, dateFilter, expected) => {
      vi.useFakeTimers({ toFake: ["Date"] });
      vi.setSystemTime(new Date(2025, 1, 15, 13, 30));
      try {
        expect(await titles([dateFilter])).toEqual(expected);
      } finally {
        vi.useRealTimers();
      }
    },
  );

  it("fails a category filter whose value is no list", async () => {
    const broken = filter("Category", "One Of", ids.food);
    await expect(titles([broken])).rejects.toThrow(
      "Invalid category filter value",
    );
  });

  it("answers one row for an aggregate without grouping, also when nothing matches", async () => {
    const [total] = await loadTableData(
      fixture.db,
      account,
      table({ tableColumns: [{ column: "Title" }, { column: "Sum" }] }),
    );
    expect(total.Sum).toBe(450);
    expect([
      "Salary",
      "Coffee",
      "Morning coffee",
      "Rent",
      "Apples",
      "Groceries",
    ]).toContain(total.Title);
    const none = await loadTableData(
      fixture.db,
      account,
      table({
        tableColumns: [{ column: "Sum" }],
        filters: [filter("Amount", "Greater Than", 5000)],
      }),
    );
    expect(none).toEqual([{ Sum: null }]);
  });

  it("groups a table by category id and sorts by the named result column", async () => {
    const rows = await loadTableData(
      fixture.db,
      account,
      table({
        tableColumns: [
          { column: "Category" },
          { column: "Count" },
          { column: "Sum" },
        ],
        groupByColumns: [{ column: "Category" }],
        sortByColumns: [
          { column: "Category", order: "Ascending" },
          { column: "Sum", order: "Ascending" },
        ],
      }),
    );
    expect(fixture.sent[0].sql).toMatch(
      /select "categories"\."name" as "Category", count\(\*\), sum\("transactions"\."amount"\) from .* group by "transactions"\."category_id" order by "Category" asc nulls last, sum\("transactions"\."amount"\) asc nulls last$/,
    );
    expect(rows).toEqual([
      { Category: "Food", Count: 1, Sum: -30 },
      { Category: "Food", Count: 3, Sum: -20 },
      { Category: "Rent", Count: 1, Sum: -500 },
      { Category: null, Count: 1, Sum: 1000 },
    ]);
  });

  it("selects the columns sorted by, keeps a limit's whole part, and reads each column by its rule", async () => {
    const sorted = await loadTableData(
      fixture.db,
      account,
      table({
        sortByColumns: [{ column: "Amount", order: "Descending" }],
        limit: 2.5,
      }),
    );
    expect(fixture.sent[0].params.at(-1)).toBe(2);
    expect(sorted).toEqual([
      { Title: "Salary", Amount: 1000 },
      { Title: "Coffee", Amount: -4 },
    ]);
    const [apples] = await loadTableData(
      fixture.db,
      account,
      table({
        tableColumns: [
          "Date",
          "Day",
          "Month",
          "Year",
          "Category",
          "Subcategory",
          "Payee",
          "Description",
          "Balance",
        ].map((column) => ({ column }) as TableConfig["tableColumns"][number]),
        filters: [filter("Title", "Equals", "Apples")],
      }),
    );
    expect(apples).toEqual({
      Date: on(2025, 2, 10),
      Day: seconds(on(2025, 2, 10)),
      Month: "2025-02",
      Year: "2025",
      Category: "Food",
      Subcategory: "Fruit",
      Payee: "Market",
      Description: null,
      Balance: 480,
    });
  });

  it("shows a row's own amount signed when aggregates take absolute values", async () => {
    const rows = await loadTableData(
      fixture.db,
      account,
      table({
        tableColumns: [
          { column: "Title" },
          { column: "Amount" },
          { column: "Sum" },
        ],
        groupByColumns: [{ column: "Title" }],
        filters: [filter("Title", "Equals", "Rent")],
        convertToAbsolute: true,
      }),
    );
    expect(rows).toEqual([{ Title: "Rent", Amount: -500, Sum: 500 }]);
  });

  it.each<[string, Partial<CardConfig>, unknown]>([
    ["a sum", { displayValue: "Sum" }, { value: 450 }],
    [
      "a count of nothing",
      { displayValue: "Count", filters: [filter("Title", "Equals", "none")] },
      { value: 0 },
    ],
    [
      "a sum of nothing",
      { displayValue: "Sum", filters: [filter("Title", "Equals", "none")] },
      { value: null },
    ],
    [
      "a title of nothing",
      { displayValue: "Title", filters: [filter("Title", "Equals", "none")] },
      null,
    ],
    [
      "the title of the largest amount",
      {
        displayValue: "Title",
        sortByColumns: [{ column: "Amount", order: "Descending" }],
      },
      { value: "Salary", Amount: 1000 },
    ],
    [
      "the latest day, sorted by the day it shows",
      {
        displayValue: "Day",
        sortByColumns: [{ column: "Day", order: "Descending" }],
      },
      { value: seconds(on(2025, 2, 10)), Day: seconds(on(2025, 2, 10)) },
    ],
    [
      "the first date, as a point in time",
      {
        displayValue: "Date",
        sortByColumns: [{ column: "Date", order: "Ascending" }],
      },
      { value: on(2024, 12, 20), Date: on(2024, 12, 20) },
    ],
    [
      "a sum sorted by itself",
      {
        displayValue: "Sum",
        sortByColumns: [{ column: "Sum", order: "Ascending" }],
      },
      { value: 450, Sum: 450 },
    ],
  ])("shows on a card %s", async (_case, change, expected) => {
    expect(await loadCardData(fixture.db, account, card(change))).toEqual(
      expected,
    );
    expect(fixture.sent[0].params.at(-1)).toBe(1);
  });

  it("counts only the transactions of the widget's own account", async () => {
    expect(
      await loadCardData(
        fixture.db,
        otherAccount,
        card({ displayValue: "Count" }),
      ),
    ).toEqual({ value: 1 });
    expect(await loadCardData(fixture.db, otherAccount, card({}))).toEqual({
      value: -77,
    });
    const shared = filter("Category", "One Of", [
      ids.food,
      ids.foodOfOtherAccount,
    ]);
    expect(await titles([shared])).toEqual([
      "Apples",
      "Coffee",
      "Morning coffee",
    ]);
  });

  it("lists each account's widgets with their configurations parsed", async () => {
    const config = { ...card({}), name: "Total" };
    const mine = {
      name: "Total",
      x: 0,
      y: 0,
      width: 2,
      height: 2,
      config,
      accountId: account,
    };
    await fixture.db
      .insert(widgets)
      .values([mine, { ...mine, name: "Theirs", accountId: otherAccount }]);
    const list = await readWidgetList(fixture.db, account);
    expect(list).toEqual([{ ...mine, id: expect.any(String) as unknown }]);
  });
});
