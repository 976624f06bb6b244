// The values of a sheet's cells, as the workbook reader gives them.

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
