import type { CellValue } from "exceljs";

/** One header cell offered in the column mapping. */
export interface ColumnOption {
  /** Its address in A1 notation, such as "B1". */
  address: string;
  /** Its content as text (`cellText`). */
  value: string;
  /** Its column number, 1 for column A. */
  column: number;
}

/**
 * The text a cell shows, for headers and category names: a text as it is, a number in its
 * shortest JavaScript form, a logical value as TRUE or FALSE (as spreadsheets show it), an
 * instant as its ISO 8601 text in UTC, rich text as its runs joined, a hyperlink as its text,
 * a formula as the text of its cached result (empty when the file holds none), an error as its
 * code such as #N/A. An empty cell has no text.
 */
export function cellText(value: CellValue): string | undefined {
  if (value === null || value === undefined) return undefined;
  switch (typeof value) {
    case "string":
      return value;
    case "number":
      return String(value);
    case "boolean":
      return value ? "TRUE" : "FALSE";
  }
  if (value instanceof Date) {
    return Number.isNaN(value.getTime()) ? undefined : value.toISOString();
  }
  if ("richText" in value) {
    return value.richText.map((run) => String(run.text)).join("");
  }
  if ("hyperlink" in value) return cellText(value.text) ?? "";
  if ("error" in value) return String(value.error);
  if ("formula" in value || "sharedFormula" in value) {
    return cellText(value.result) ?? "";
  }
  return undefined;
}

/**
 * The category or sub-category name a cell gives: none for an empty cell, empty text, 0 or
 * false; otherwise the cell's text, unless that is empty too.
 */
export function categoryText(value: CellValue): string | undefined {
  if (value === "" || value === 0 || value === false) return undefined;
  return cellText(value) || undefined;
}
