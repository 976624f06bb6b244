import { z } from "@/ui/validation";
import type { Widget } from "@/storage/schema";
import {
  filterOperators,
  tableColumnNames,
  WidgetConfig,
  type StoredWidgetConfig,
} from "./widget.type";

/** The editor's schema: a configuration with the widget's name. */
export const widgetFormSchema = z.intersection(
  WidgetConfig,
  z.object({
    name: z
      .string({ error: "Widget name is required" })
      .check(z.minLength(1, { error: "Widget name is required" })),
  }),
);

/** What a save yields: the configuration in normal form, with the widget's name. */
export type WidgetFormOutput = z.output<typeof widgetFormSchema>;

export interface FilterInput {
  field: string;
  operator: string;
  value: unknown;
  reverseFilter: boolean;
}

export interface ColumnEntry {
  column: string;
}

export interface SortEntry {
  column: string;
  order: string;
}

/**
 * What the form holds while it is edited: the members of every type the user has visited. Only
 * the chosen type's members survive validation.
 */
export interface WidgetFormInput {
  name: string;
  type: string;
  filters: FilterInput[];
  convertToAbsolute: boolean;
  xAxis?: string;
  aggregationOption?: string;
  groupBy?: { field?: string; isStacked: boolean; lineType?: string } | null;
  sortBy?: string;
  limit?: number;
  groupByField?: string;
  tableColumns?: ColumnEntry[];
  groupByColumns?: ColumnEntry[];
  sortByColumns?: SortEntry[];
  displayValue?: string;
}

export const widgetFormDefaults: WidgetFormInput = {
  name: "",
  type: "Bar Chart",
  limit: 0,
  sortBy: "Ascending",
  convertToAbsolute: false,
  filters: [],
};

/** The form of a stored widget: its configuration, named from the row unless it names itself. */
export function widgetFormInput(widget: Widget): WidgetFormInput {
  const config = widget.config as StoredWidgetConfig;
  return {
    ...(config as unknown as WidgetFormInput),
    name: config.name ?? widget.name,
  };
}

/** The filter the "+" of the filters box appends. */
export const newFilter = (): FilterInput => ({
  field: "Title",
  operator: "Equals",
  value: "",
  reverseFilter: false,
});

/** The operators a filter on `field` may use; none for a field that is not one. */
export function operatorsOf(field: string): readonly string[] {
  return Object.hasOwn(filterOperators, field)
    ? filterOperators[field as keyof typeof filterOperators]
    : [];
}

/**
 * The filter after its field changed: the value emptied, and an operator the new field does not
 * allow replaced by the new field's first.
 */
export function withField(filter: FilterInput, field: string): FilterInput {
  const operators = operatorsOf(field);
  const operator = operators.includes(filter.operator)
    ? filter.operator
    : (operators[0] ?? filter.operator);
  return { ...filter, field, operator, value: "" };
}

/** The first of `names` that no entry uses yet. */
export const firstUnused = (
  names: readonly string[],
  entries: readonly ColumnEntry[],
) => names.find((name) => !entries.some((entry) => entry.column === name));

/** The names of `tableColumnNames` not yet selected, in that order. */
export const unselectedColumns = (selected: readonly ColumnEntry[]) =>
  tableColumnNames.filter(
    (name) => !selected.some((entry) => entry.column === name),
  );
