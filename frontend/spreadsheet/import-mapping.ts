import { z } from "@/ui/validation";

/** The transaction fields a sheet column can be mapped to, in the order the form shows them. */
export const MAPPING_FIELDS = [
  { name: "title", label: "Title", optional: false },
  { name: "date", label: "Date", optional: false },
  { name: "amount", label: "Amount", optional: false },
  { name: "description", label: "Description", optional: true },
  { name: "payee", label: "Payee", optional: true },
  { name: "category", label: "Category", optional: true },
  { name: "subCategory", label: "Subcategory", optional: true },
  { name: "isTemporary", label: "Temporary Transaction", optional: true },
] as const;

export type MappingField = (typeof MAPPING_FIELDS)[number]["name"];

const requiredColumn = (message: string) =>
  z.pipe(
    z.coerce.number<string>({ error: message }),
    z.int({ error: message }).check(z.gte(1, { error: message })),
  );

const optionalColumn = z.coerce.number<string>({
  error: "Invalid column type",
});

/**
 * Each field holds the chosen column number as text; a cleared optional field holds the empty
 * text, which converts to 0 and, like nothing, leaves the field unmapped.
 */
export const columnMappingSchema = z.object({
  title: requiredColumn("Title column is required"),
  date: requiredColumn("Date column is required"),
  amount: requiredColumn("Amount column is required"),
  description: optionalColumn,
  payee: optionalColumn,
  category: optionalColumn,
  subCategory: optionalColumn,
  isTemporary: optionalColumn,
});

export type ColumnMappingInput = Record<MappingField, string>;
export type ColumnMapping = z.output<typeof columnMappingSchema>;

export const emptyColumnMapping: ColumnMappingInput = {
  title: "",
  date: "",
  amount: "",
  description: "",
  payee: "",
  category: "",
  subCategory: "",
  isTemporary: "",
};

/** The column a field is mapped to, or undefined when it is not mapped. */
export function mappedColumn(
  mapping: ColumnMapping,
  field: MappingField,
): number | undefined {
  const column = mapping[field];
  return Number.isInteger(column) && column > 0 ? column : undefined;
}
