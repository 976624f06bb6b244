// The widget configuration: the fixed vocabularies (`widgetTypes`, `xAxisFields`, `groupByFields`,
// `aggregationFunctions`, `tableAggregates`, `tableFields`, `tableColumnNames`, `filterFields`,
// the operator lists with `filterOperators`, `dateFilterValues`, `sortOrders`, `lineTypes`), the
// validator `WidgetConfig` with its filter `WidgetFilter`, and their types. Validating yields the
// record in normal form, which is what the editor stores and the query engine reads.
import { refuse, z } from "@/ui/validation";

// Each text is at once the stored value and the label the user sees, compared exactly.
export const widgetTypes = [
  "Bar Chart",
  "Line Chart",
  "Pie Chart",
  "Table",
  "Card",
] as const;
export const xAxisFields = [
  "Date",
  "Month",
  "Year",
  "Category",
  "Subcategory",
  "Payee",
] as const;
export const groupByFields = [
  "Month",
  "Year",
  "Category",
  "Subcategory",
] as const;
export const aggregationFunctions = [
  "Count",
  "Sum",
  "Average",
  "Max",
  "Min",
] as const;
export const tableAggregates = [
  "Sum",
  "Average",
  "Min",
  "Max",
  "Count",
] as const;
export const tableFields = [
  "Title",
  "Description",
  "Payee",
  "Date",
  "Day",
  "Month",
  "Year",
  "Amount",
  "Balance",
  "Category",
  "Subcategory",
] as const;
/** The sixteen names a table column, a sort column or a card's value may take. */
export const tableColumnNames = [...tableFields, ...tableAggregates] as const;
export const filterFields = [
  "Title",
  "Description",
  "Date",
  "Payee",
  "Amount",
  "Category",
] as const;
export const textOperators = ["Includes", "Equals"] as const;
export const amountOperators = ["Less Than", "Equals", "Greater Than"] as const;
export const dateOperators = ["Before", "Equals", "After"] as const;
export const categoryOperators = ["One Of"] as const;
export const dateFilterValues = [
  "Today",
  "First Day of This Week",
  "First Day of This Month",
  "First Day of This Quarter",
  "First Day of This Year",
] as const;
export const sortOrders = ["Ascending", "Descending"] as const;
/** How a grouped line chart draws its series. */
export const lineTypes = ["Line", "Area"] as const;

export type WidgetType = (typeof widgetTypes)[number];
export type XAxisField = (typeof xAxisFields)[number];
export type GroupByField = (typeof groupByFields)[number];
export type AggregationFunction = (typeof aggregationFunctions)[number];
export type TableAggregate = (typeof tableAggregates)[number];
export type TableField = (typeof tableFields)[number];
export type TableColumnName = (typeof tableColumnNames)[number];
export type FilterField = (typeof filterFields)[number];
export type DateFilterName = (typeof dateFilterValues)[number];
export type SortOrder = (typeof sortOrders)[number];
export type LineType = (typeof lineTypes)[number];

/** The operators a filter on each field may use, in the order the editor offers them. */
export const filterOperators = {
  Title: textOperators,
  Description: textOperators,
  Payee: textOperators,
  Amount: amountOperators,
  Date: dateOperators,
  Category: categoryOperators,
} as const satisfies Record<FilterField, readonly string[]>;

const invalidFilterValue = "Invalid filter value";

/**
 * A text read as a number the way a number literal is: blanks around it are ignored and blanks
 * alone read as 0; the empty text, and a text that is no finite number, read as nothing.
 */
function numberOfText(text: string): number | undefined {
  if (text === "") return undefined;
  const number = Number(text);
  return Number.isFinite(number) ? number : undefined;
}

const amountValue = z.pipe(
  z.unknown(),
  z.transform((value: unknown, context) => {
    const number =
      typeof value === "number"
        ? value
        : typeof value === "string"
          ? numberOfText(value)
          : undefined;
    if (number === undefined || !Number.isFinite(number)) {
      return refuse(context, invalidFilterValue);
    }
    return number;
  }),
);

/**
 * A "Date" filter's value: a name of `dateFilterValues`; a number of days before today; or a
 * point in time. Read back from storage, a point in time is its ISO 8601 text.
 */
export type DateFilterValue = DateFilterName | number | Date;

const dateValue = z.pipe(
  z.unknown(),
  z.transform((value: unknown, context): DateFilterValue => {
    if ((dateFilterValues as readonly unknown[]).includes(value))
      return value as DateFilterName;
    if (typeof value === "number" && Number.isFinite(value)) return value;
    if (typeof value === "string") {
      const days = numberOfText(value);
      if (days !== undefined) return days;
    }
    if ((typeof value === "string" && value !== "") || value instanceof Date) {
      const moment = new Date(value);
      if (!Number.isNaN(moment.getTime())) return moment;
    }
    return refuse(context, invalidFilterValue);
  }),
);

const operator = <const T extends readonly [string, ...string[]]>(list: T) =>
  z.enum(list, { error: "Invalid operator" });
const reverseFilter = z.boolean();

export const WidgetFilter = z.discriminatedUnion(
  "field",
  [
    z.object({
      field: z.enum(["Title", "Description", "Payee"]),
      operator: operator(textOperators),
      value: z
        .string({ error: "Filter value is required" })
        .check(z.minLength(1, { error: "Filter value is required" })),
      reverseFilter,
    }),
    z.object({
      field: z.literal("Category"),
      operator: operator(categoryOperators),
      value: z.array(z.string({ error: "Invalid category detected" }), {
        error: "Category is required",
      }),
      reverseFilter,
    }),
    z.object({
      field: z.literal("Date"),
      operator: operator(dateOperators),
      value: dateValue,
      reverseFilter,
    }),
    z.object({
      field: z.literal("Amount"),
      operator: operator(amountOperators),
      value: amountValue,
      reverseFilter,
    }),
  ],
  { error: "Invalid field" },
);
export type WidgetFilter = z.infer<typeof WidgetFilter>;

const common = {
  filters: z.array(WidgetFilter),
  convertToAbsolute: z._default(
    z.boolean({ error: "Convert to absolute toggle is required" }),
    false,
  ),
};

const aggregationOption = z.enum(aggregationFunctions, {
  error: "Aggregation function is required",
});
const sortBy = z.enum(sortOrders);
const limit = z._default(
  z
    .number({ error: "Limit is invalid" })
    .check(z.gte(0, { error: "Limit cannot be negative" })),
  0,
);

const groupByField = z.enum(groupByFields, {
  error: "Group by field is required",
});
const isStacked = z.boolean({ error: "Stacked is required" });

const noRepeats = (entries: { column: string }[]) =>
  new Set(entries.map((entry) => entry.column)).size === entries.length;

const sortByColumns = z._default(
  z.array(
    z.object({
      column: z.enum(tableColumnNames, { error: "Invalid column" }),
      order: z.enum(sortOrders, { error: "Invalid order option" }),
    }),
  ),
  [],
);

export const WidgetConfig = z.discriminatedUnion(
  "type",
  [
    z.object({
      type: z.literal("Bar Chart"),
      ...common,
      xAxis: z.enum(xAxisFields, { error: "X Axis is required" }),
      aggregationOption,
      groupBy: z._default(
        z.nullable(z.object({ field: groupByField, isStacked })),
        null,
      ),
      sortBy,
      limit,
    }),
    z.object({
      type: z.literal("Line Chart"),
      ...common,
      xAxis: z.enum(xAxisFields, { error: "X Axis is required" }),
      aggregationOption,
      groupBy: z._default(
        z.nullable(
          z.object({
            field: groupByField,
            isStacked,
            lineType: z.enum(lineTypes, {
              error: "Line chart type is required",
            }),
          }),
        ),
        null,
      ),
      sortBy,
      limit,
    }),
    z.object({
      type: z.literal("Pie Chart"),
      ...common,
      aggregationOption,
      groupByField: z.enum(xAxisFields, {
        error: "Group by field is required",
      }),
      sortBy,
      limit,
    }),
    z.object({
      type: z.literal("Table"),
      ...common,
      tableColumns: z
        .array(
          z.object(
            {
              column: z.enum(tableColumnNames, {
                error: "Invalid table column",
              }),
            },
            { error: "Invalid table column" },
          ),
          { error: "Table must have at least one column" },
        )
        .check(
          z.minLength(1, { error: "Table must have at least one column" }),
          z.refine(noRepeats, { error: "Duplicate table columns detected" }),
        ),
      groupByColumns: z
        .array(
          z.object(
            {
              column: z.enum(tableFields, {
                error: "Invalid group by column",
              }),
            },
            { error: "Invalid group by column" },
          ),
        )
        .check(
          z.refine(noRepeats, { error: "Duplicate group by columns detected" }),
        ),
      sortByColumns,
      limit,
    }),
    z.object({
      type: z.literal("Card"),
      ...common,
      displayValue: z.enum(tableColumnNames, {
        error: "Invalid display value",
      }),
      sortByColumns,
    }),
  ],
  { error: "Invalid widget type" },
);
export type WidgetConfig = z.infer<typeof WidgetConfig>;
export type BarChartConfig = Extract<WidgetConfig, { type: "Bar Chart" }>;
export type LineChartConfig = Extract<WidgetConfig, { type: "Line Chart" }>;
export type PieChartConfig = Extract<WidgetConfig, { type: "Pie Chart" }>;
export type TableConfig = Extract<WidgetConfig, { type: "Table" }>;
export type CardConfig = Extract<WidgetConfig, { type: "Card" }>;
/** A bar or line chart: the configurations whose figures are series over an x axis. */
export type SeriesChartConfig = BarChartConfig | LineChartConfig;
/** A configuration as a widget's row holds it: saved with the widget's name of that time. */
export type StoredWidgetConfig = WidgetConfig & { name?: string };
