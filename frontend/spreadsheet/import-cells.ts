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
 * A cell that holds no usable value: an error value, such as #DIV/0!, or a formula that the file
 * holds without its result (code "").
 */
export class CellError {
  constructor(readonly code: string) {}
}

/**
 * A cell's value as the workbook reader gives it: null when empty; a number; a text (a shared or
 * inline string, rich text as its plain text); a logical value; an instant for a number in a date
 * format or a date cell. A formula gives its cached result, typed alike.
 */
export type CellValue = string | number | boolean | Date | CellError | null;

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
