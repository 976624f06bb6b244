// The transaction fields a sheet column can be mapped to, and a mapping as the review reads it.
// Plain values without the schema library, for the import's worker reads them too; the form's
// schema is columnMappingSchema (import-mapping.ts).

/** The fields, in the order the form shows them. */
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

/** The form's values: each field's chosen column number as text, or the empty text. */
export type ColumnMappingInput = Record<MappingField, string>;
/** A validated mapping: each field's column number, 0 for an optional field left unmapped. */
export type ColumnMapping = Record<MappingField, number>;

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
