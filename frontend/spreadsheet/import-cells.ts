import type { CellValue } from "./workbook-reader/cell-value";
import type { HeaderCell } from "./workbook-reader/workbook-reader";

/** One header cell offered in the column mapping. */
export interface ColumnOption {
  /** Its address in A1 notation, such as "B1". */
  address: string;
  /** Its content as text (`cellText`). */
  value: string;
  /** Its column number, 1 for column A. */
  column: number;
}

/** A column number as its letters: 1 is "A", 28 is "AB". */
function columnName(column: number): string {
  let name = "";
  for (let rest = column; rest > 0; rest = Math.floor((rest - 1) / 26)) {
    name = String.fromCharCode(65 + ((rest - 1) % 26)) + name;
  }
  return name;
}

/**
 * The text a cell shows, for headers and category names: a text as it is, a number in its
 * shortest JavaScript form, a logical value as TRUE or FALSE (as spreadsheets show it), an
 * instant as its ISO 8601 text in UTC, an error as its code such as #N/A, a formula without its
 * result as empty text. An empty cell has no text.
 */
export function cellText(value: CellValue): string | undefined {
  if (value === null) return undefined;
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
  return value.code;
}

/**
 * The category or sub-category name a cell gives: none for an empty cell, empty text, 0 or
 * false; otherwise the cell's text, unless that is empty too.
 */
export function categoryText(value: CellValue): string | undefined {
  if (value === "" || value === 0 || value === false) return undefined;
  return cellText(value) || undefined;
}

/** The header cells as the mapping offers them: each with its address in row 1 and its text. */
export function columnOptions(header: readonly HeaderCell[]): ColumnOption[] {
  return header.map(({ column, value }) => ({
    address: `${columnName(column)}1`,
    value: cellText(value) ?? "",
    column,
  }));
}
