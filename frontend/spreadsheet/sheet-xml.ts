// The rows and cells of one worksheet part, read as its XML streams by: each row is handed on as
// it ends, with the values of its cells typed as the import reads them.
import { parseIsoDate } from "./import-date";
import { CellError, type CellValue } from "./import-cells";
import { appendKept } from "./kept-text";
import { ReadRefusal } from "./read-refusal";
import type { TextTable } from "./text-table";
import { scanXml } from "./xml-scanner";

/** How the workbook says to read its cells. */
export interface SheetContext {
  sharedStrings: Pick<TextTable, "get">;
  /** For each cell format, whether it shows a number as a date. */
  dateStyles: readonly boolean[];
  date1904: boolean;
}

/** A rectangle of cells, by row and column numbers counted from 1. */
export interface CellRange {
  top: number;
  left: number;
  bottom: number;
  right: number;
}

/** The cells of one row that hold a value, in the order the file lists them. */
export class RowCells {
  readonly columns: number[] = [];
  readonly values: CellValue[] = [];

  /** The value in the column; of two cells in one column, the later counts. */
  get(column: number): CellValue {
    const at = this.columns.lastIndexOf(column);
    return at === -1 ? null : this.values[at];
  }

  copy(): RowCells {
    const copy = new RowCells();
    copy.columns.push(...this.columns);
    copy.values.push(...this.values);
    return copy;
  }

  clear(): void {
    this.columns.length = 0;
    this.values.length = 0;
  }
}

export interface SheetVisitor {
  /** A row of the file ends; `cells` is reused for the next row. */
  row(number: number, cells: RowCells): void;
  /** A merged range of cells. */
  merge(range: CellRange): void;
}

/** The last column of the format, XFD. */
const MAX_COLUMN = 16_384;

const DECIMAL = /^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/;

const MS_PER_DAY = 86_400_000;
/** The serial day number of 1970-01-01 in the 1900 date system. */
const EPOCH_SERIAL = 25_569;
/** Days from the 1900 date system's start to the 1904 system's. */
const DAYS_1904 = 1_462;

/** The column number of the letters that start a cell reference ("AB12" is 28); 0 without. */
function columnOf(reference: string): number {
  let column = 0;
  for (let at = 0; at < reference.length; at += 1) {
    const code = reference.charCodeAt(at) - 64;
    if (code < 1 || code > 26) break;
    column = column * 26 + code;
  }
  return column;
}

function rowOf(reference: string): number {
  const digits = /\d+$/.exec(reference);
  return digits ? Number(digits[0]) : 0;
}

/** A merged range's reference, such as "A1:C2", as a range; undefined when it names none. */
export function parseRange(reference: string): CellRange | undefined {
  const [first, last = first] = reference.split(":");
  const corners = [first, last].map((corner) => ({
    row: rowOf(corner),
    column: columnOf(corner),
  }));
  if (corners.some(({ row, column }) => row < 1 || column < 1)) {
    return undefined;
  }
  const [a, b] = corners;
  return {
    top: Math.min(a.row, b.row),
    left: Math.min(a.column, b.column),
    bottom: Math.max(a.row, b.row),
    right: Math.max(a.column, b.column),
  };
}

/** The cell being read, from its `<c>` to its `</c>`. */
interface OpenCell {
  column: number;
  type: string;
  style: number;
  value: string | undefined;
  inline: string | undefined;
  formula: boolean;
}

function number(text: string): number {
  return DECIMAL.test(text) ? Number(text) : NaN;
}

function cellValue(cell: OpenCell, context: SheetContext): CellValue {
  if (cell.type === "inlineStr") return cell.inline ?? cell.value ?? null;
  const text = cell.value;
  if (text === undefined) return cell.formula ? new CellError("") : null;
  switch (cell.type) {
    case "s":
      return context.sharedStrings.get(number(text)) ?? null;
    case "str":
      return text;
    case "b":
      return number(text) !== 0;
    case "e":
      return new CellError(text);
    case "d":
      return parseIsoDate(text.trim()) ?? new CellError(text);
  }
  const value = number(text);
  if (!context.dateStyles[cell.style]) return value;
  const days = value - EPOCH_SERIAL + (context.date1904 ? DAYS_1904 : 0);
  return new Date(Math.round(days * MS_PER_DAY));
}

/**
 * Reads a worksheet part, handing each row to the visitor as it ends. Refuses a sheet whose rows
 * go past `maxRows` as soon as one does, and one whose rows or columns are out of order or out
 * of the format's range.
 */
export async function scanSheet(
  pieces: AsyncIterable<string>,
  context: SheetContext,
  maxRows: number,
  visitor: SheetVisitor,
): Promise<void> {
  const cells = new RowCells();
  let rowNumber = 0;
  let lastColumn = 0;
  let inRow = false;
  let cell: OpenCell | undefined;
  let reading: "value" | "inline" | undefined;
  let phonetic = 0;

  const checkRow = (row: number) => {
    if (row > maxRows) throw ReadRefusal.tooManyRows(maxRows);
  };

  await scanXml(pieces, {
    open(name, attributes) {
      switch (name) {
        case "row": {
          const reference = attributes.get("r");
          const number = reference ? Number(reference) : rowNumber + 1;
          if (!Number.isInteger(number) || number <= rowNumber) {
            throw ReadRefusal.notWorkbook();
          }
          checkRow(number);
          rowNumber = number;
          inRow = true;
          lastColumn = 0;
          cells.clear();
          return;
        }
        case "c": {
          const reference = attributes.get("r");
          const column = reference ? columnOf(reference) : lastColumn + 1;
          if (column < 1 || column > MAX_COLUMN) {
            throw ReadRefusal.notWorkbook();
          }
          lastColumn = column;
          cell = {
            column,
            type: attributes.get("t") ?? "n",
            style: Number(attributes.get("s") ?? 0),
            value: undefined,
            inline: undefined,
            formula: false,
          };
          return;
        }
        case "v":
          if (cell) {
            cell.value = "";
            reading = "value";
          }
          return;
        case "f":
          if (cell) cell.formula = true;
          return;
        case "is":
          if (cell) cell.inline = "";
          return;
        case "t":
          if (cell?.inline !== undefined) reading = "inline";
          return;
        case "rPh":
          phonetic += 1;
          return;
        case "mergeCell": {
          const range = parseRange(attributes.get("ref") ?? "");
          if (!range || range.right > MAX_COLUMN) {
            throw ReadRefusal.notWorkbook();
          }
          checkRow(range.bottom);
          visitor.merge(range);
          return;
        }
      }
    },
    close(name) {
      switch (name) {
        case "v":
        case "t":
          reading = undefined;
          return;
        case "rPh":
          phonetic -= 1;
          return;
        case "c":
          if (cell && inRow) {
            const value = cellValue(cell, context);
            if (value !== null) {
              cells.columns.push(cell.column);
              cells.values.push(value);
            }
          }
          cell = undefined;
          return;
        case "row":
          if (inRow) visitor.row(rowNumber, cells);
          inRow = false;
          return;
      }
    },
    text(piece) {
      if (!cell || phonetic > 0) return;
      if (reading === "value") cell.value = appendKept(cell.value ?? "", piece);
      else if (reading === "inline") {
        cell.inline = appendKept(cell.inline ?? "", piece);
      }
    },
  });
}
