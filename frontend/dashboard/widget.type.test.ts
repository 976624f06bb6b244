import { describe, expect, it } from "vitest";
import { z } from "@/ui/validation";
import { WidgetConfig } from "./widget.type";

const bar = {
  type: "Bar Chart",
  filters: [],
  xAxis: "Month",
  aggregationOption: "Sum",
  sortBy: "Ascending",
};
const line = { ...bar, type: "Line Chart" };
const pie = {
  type: "Pie Chart",
  filters: [],
  aggregationOption: "Count",
  groupByField: "Category",
  sortBy: "Descending",
};
const table = {
  type: "Table",
  filters: [],
  tableColumns: [{ column: "Title" }, { column: "Sum" }],
  groupByColumns: [],
};
const card = { type: "Card", filters: [], displayValue: "Sum" };
const filter = (field: string, operator: string, value: unknown) => ({
  field,
  operator,
  value,
  reverseFilter: false,
});
const withFilter = (value: Record<string, unknown>) => ({
  ...bar,
  filters: [value],
});

describe("WidgetConfig", () => {
  it.each<[string, unknown, unknown]>([
    [
      "a bar chart takes the defaults of its missing members",
      bar,
      { ...bar, convertToAbsolute: false, groupBy: null, limit: 0 },
    ],
    [
      "a card keeps none of the members other types define",
      {
        ...card,
        limit: 4,
        sortBy: "Ascending",
        xAxis: "Date",
        convertToAbsolute: true,
      },
      { ...card, convertToAbsolute: true, sortByColumns: [] },
    ],
    [
      "a bar chart's grouping drops a line type",
      {
        ...bar,
        groupBy: { field: "Year", isStacked: true, lineType: "Area" },
      },
      {
        ...bar,
        convertToAbsolute: false,
        groupBy: { field: "Year", isStacked: true },
        limit: 0,
      },
    ],
    [
      "a line chart's grouping keeps its line type; a fractional limit passes",
      {
        ...line,
        groupBy: { field: "Category", isStacked: false, lineType: "Line" },
        limit: 2.5,
      },
      {
        ...line,
        convertToAbsolute: false,
        groupBy: { field: "Category", isStacked: false, lineType: "Line" },
        limit: 2.5,
      },
    ],
    ["a pie", pie, { ...pie, convertToAbsolute: false, limit: 0 }],
    [
      "a table may sort by one column twice",
      {
        ...table,
        sortByColumns: [
          { column: "Sum", order: "Ascending" },
          { column: "Sum", order: "Descending" },
        ],
      },
      {
        ...table,
        convertToAbsolute: false,
        sortByColumns: [
          { column: "Sum", order: "Ascending" },
          { column: "Sum", order: "Descending" },
        ],
        limit: 0,
      },
    ],
    [
      "a stored configuration comes out without its name",
      { ...card, name: "Total", convertToAbsolute: false, sortByColumns: [] },
      { ...card, convertToAbsolute: false, sortByColumns: [] },
    ],
    [
      "filter values in normal form",
      {
        ...card,
        filters: [
          filter("Date", "After", "7"),
          filter("Date", "Before", 0),
          filter("Date", "Equals", "First Day of This Quarter"),
          filter("Amount", "Less Than", " 12.5 "),
          filter("Amount", "Equals", "  "),
          filter("Amount", "Greater Than", -3),
          filter("Category", "One Of", []),
          { ...filter("Payee", "Includes", "%shop%"), reverseFilter: true },
        ],
      },
      {
        ...card,
        convertToAbsolute: false,
        sortByColumns: [],
        filters: [
          filter("Date", "After", 7),
          filter("Date", "Before", 0),
          filter("Date", "Equals", "First Day of This Quarter"),
          filter("Amount", "Less Than", 12.5),
          filter("Amount", "Equals", 0),
          filter("Amount", "Greater Than", -3),
          filter("Category", "One Of", []),
          { ...filter("Payee", "Includes", "%shop%"), reverseFilter: true },
        ],
      },
    ],
  ])("accepts %s", (_case, input, normal) => {
    const result = WidgetConfig.safeParse(input);
    expect(result.error?.issues).toBeUndefined();
    expect(result.data).toEqual(normal);
  });

  // A message of `undefined` stands for the validation library's own wording.
  it.each<[string, unknown, [(string | number)[], string | undefined][]]>([
    ["not a record", "Bar Chart", [[[], "Invalid widget type"]]],
    ["no type", { filters: [] }, [[["type"], "Invalid widget type"]]],
    [
      "an unknown type",
      { ...bar, type: "bar chart" },
      [[["type"], "Invalid widget type"]],
    ],
    ["no filters", { ...card, filters: undefined }, [[["filters"], undefined]]],
    [
      "a convert toggle that is no boolean",
      { ...card, convertToAbsolute: "true" },
      [[["convertToAbsolute"], "Convert to absolute toggle is required"]],
    ],
    [
      "no x axis, an unknown aggregation, no sort order",
      { ...bar, xAxis: undefined, aggregationOption: "Median", sortBy: "Up" },
      [
        [["xAxis"], "X Axis is required"],
        [["aggregationOption"], "Aggregation function is required"],
        [["sortBy"], undefined],
      ],
    ],
    [
      "a grouping that is no record",
      { ...bar, groupBy: "Year" },
      [[["groupBy"], undefined]],
    ],
    [
      "a grouping by a field that does not group, without its stacking",
      { ...bar, groupBy: { field: "Payee" } },
      [
        [["groupBy", "field"], "Group by field is required"],
        [["groupBy", "isStacked"], "Stacked is required"],
      ],
    ],
    [
      "a line chart's grouping without a line type",
      { ...line, groupBy: { field: "Month", isStacked: false } },
      [[["groupBy", "lineType"], "Line chart type is required"]],
    ],
    [
      "a negative limit",
      { ...bar, limit: -1 },
      [[["limit"], "Limit cannot be negative"]],
    ],
    [
      "a limit that is NaN",
      { ...pie, limit: NaN },
      [[["limit"], "Limit is invalid"]],
    ],
    [
      "an infinite limit",
      { ...table, limit: Infinity },
      [[["limit"], "Limit is invalid"]],
    ],
    [
      "a limit as text",
      { ...bar, limit: "3" },
      [[["limit"], "Limit is invalid"]],
    ],
    [
      "a pie grouped by a field outside the x-axis fields",
      { ...pie, groupByField: "Amount" },
      [[["groupByField"], "Group by field is required"]],
    ],
    [
      "a table without columns",
      { ...table, tableColumns: [] },
      [[["tableColumns"], "Table must have at least one column"]],
    ],
    [
      "a table whose columns are no list",
      { ...table, tableColumns: undefined },
      [[["tableColumns"], "Table must have at least one column"]],
    ],
    [
      "a table column twice",
      { ...table, tableColumns: [{ column: "Sum" }, { column: "Sum" }] },
      [[["tableColumns"], "Duplicate table columns detected"]],
    ],
    [
      "table columns that are unknown or no record",
      { ...table, tableColumns: [{ column: "Colour" }, "Title"] },
      [
        [["tableColumns", 0, "column"], "Invalid table column"],
        [["tableColumns", 1], "Invalid table column"],
      ],
    ],
    [
      "a group-by column twice",
      {
        ...table,
        groupByColumns: [{ column: "Payee" }, { column: "Payee" }],
      },
      [[["groupByColumns"], "Duplicate group by columns detected"]],
    ],
    [
      "an aggregate as group-by column",
      { ...table, groupByColumns: [{ column: "Sum" }] },
      [[["groupByColumns", 0, "column"], "Invalid group by column"]],
    ],
    [
      "group-by columns that are no list",
      { ...table, groupByColumns: undefined },
      [[["groupByColumns"], undefined]],
    ],
    [
      "sort entries with an unknown column or order, or no record",
      {
        ...card,
        sortByColumns: [
          { column: "Colour", order: "Ascending" },
          { column: "Title", order: "Up" },
          "Title",
        ],
      },
      [
        [["sortByColumns", 0, "column"], "Invalid column"],
        [["sortByColumns", 1, "order"], "Invalid order option"],
        [["sortByColumns", 2], undefined],
      ],
    ],
    [
      "an unknown display value",
      { ...card, displayValue: "Colour" },
      [[["displayValue"], "Invalid display value"]],
    ],
    [
      "a filter that is no record, and one on an unknown field",
      { ...bar, filters: ["Title", filter("Colour", "Equals", "red")] },
      [
        [["filters", 0], "Invalid field"],
        [["filters", 1, "field"], "Invalid field"],
      ],
    ],
    [
      "an operator of another field",
      withFilter(filter("Amount", "Includes", 3)),
      [[["filters", 0, "operator"], "Invalid operator"]],
    ],
    [
      "a text filter whose value is a number",
      withFilter(filter("Title", "Equals", 5)),
      [[["filters", 0, "value"], "Filter value is required"]],
    ],
    [
      "a text filter whose value is empty",
      withFilter(filter("Description", "Includes", "")),
      [[["filters", 0, "value"], "Filter value is required"]],
    ],
    [
      "a category filter whose value is no list",
      withFilter(filter("Category", "One Of", "")),
      [[["filters", 0, "value"], "Category is required"]],
    ],
    [
      "a category filter with an identifier that is no text",
      withFilter(filter("Category", "One Of", ["a", 1])),
      [[["filters", 0, "value", 1], "Invalid category detected"]],
    ],
    ...(["", "yesterday", true, NaN, "Infinity"] as unknown[]).map(
      (value): [string, unknown, [(string | number)[], string][]] => [
        `a date filter whose value is ${JSON.stringify(value) ?? String(value)}`,
        withFilter(filter("Date", "After", value)),
        [[["filters", 0, "value"], "Invalid filter value"]],
      ],
    ),
    ...([undefined, "", "12,5", "1e400", true] as unknown[]).map(
      (value): [string, unknown, [(string | number)[], string][]] => [
        `an amount filter whose value is ${JSON.stringify(value) ?? String(value)}`,
        withFilter(filter("Amount", "Equals", value)),
        [[["filters", 0, "value"], "Invalid filter value"]],
      ],
    ),
    [
      "a filter without its reverse flag",
      withFilter({ field: "Payee", operator: "Equals", value: "Shop" }),
      [[["filters", 0, "reverseFilter"], undefined]],
    ],
  ])("refuses %s", (_case, input, expected) => {
    const result = WidgetConfig.safeParse(input);
    expect(result.success).toBe(false);
    expect(
      result.error?.issues.map((issue) => [issue.path, issue.message]),
    ).toEqual(
      expected.map(([path, message]): unknown[] => [
        path,
        message ?? expect.any(String),
      ]),
    );
  });

  it("reads an ISO 8601 date as a point in time that is stored and read back unchanged", () => {
    const config = withFilter(
      filter("Date", "Before", "2025-03-01T00:00:00+02:00"),
    );
    const normal = WidgetConfig.parse(config);
    expect(normal.filters[0].value).toEqual(
      new Date(Date.UTC(2025, 1, 28, 22)),
    );
    const stored = JSON.parse(JSON.stringify(normal)) as typeof normal;
    expect(stored.filters[0].value).toBe("2025-02-28T22:00:00.000Z");
    expect(WidgetConfig.parse(stored)).toEqual(normal);
  });

  it("combines with further members, as the editor's form adds a name", () => {
    const form = z.intersection(
      WidgetConfig,
      z.object({
        name: z.string().check(z.minLength(1, "Widget name is required")),
      }),
    );
    expect(form.parse({ ...card, limit: 3, name: "Total" })).toEqual({
      ...card,
      convertToAbsolute: false,
      sortByColumns: [],
      name: "Total",
    });
    expect(form.safeParse({ ...card, name: "" }).error?.issues[0].message).toBe(
      "Widget name is required",
    );
  });
});
