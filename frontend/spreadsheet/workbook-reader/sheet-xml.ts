// The rows and cells of one worksheet part, read as its XML streams by: each row and each cell
// with a value is handed on as it ends, the value typed as the import reads it.
import { parseIsoDate } from "./iso-date";
import { appendKept, appendWritten, decodeKept } from "./kept-text";
import { ReadRefusal } from "./read-refusal";
import { CELL_KIND, type CellKind } from "./sheet-store";
import type { TextTable } from "./text-table";
import { decodeEscapes } from "./text-escapes";
import { scanXml } from "./xml-scanner";

/** How the workbook says to read its cells. */
export interface SheetContext {
  sharedStrings: Pick<TextTable, "get" | "length">;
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

export interface SheetVisitor {
  /** A row of the file begins. */
  row(number: number): void;
  /** A cell with a value, of the row that began last: its kind and number, or its text. */
  cell(column: number, kind: CellKind, value: number, text?: string): void;
  /** A merged range of cells. */
  merge(range: CellRange): void;
}

/** The last column of the format, XFD, and its last row. */
const MAX_COLUMN = 16_384;
const MAX_ROW = 1_048_576;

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
  /** The text of its `<v>`, as written. */
  value: string | undefined;
  /** The text of its inline string, each run's escapes decoded. */
  inline: string | undefined;
  formula: boolean;
}

function number(text: string): number {
  return DECIMAL.test(text) ? Number(text) : NaN;
}

/** Hands the cell's value on, typed: nothing for a cell without one. */
function addCell(
  cell: OpenCell,
  context: SheetContext,
  visitor: SheetVisitor,
): void {
  const add = (kind: CellKind, value: number, text?: string) =>
    visitor.cell(cell.column, kind, value, text);
  const text =
    cell.type === "inlineStr" ? (cell.inline ?? cell.value) : cell.value;
  if (text === undefined) {
    if (cell.formula) add(CELL_KIND.error, 0, "");
    return;
  }
  switch (cell.type) {
    case "inlineStr":
      return add(CELL_KIND.text, 0, cell.inline ?? decodeKept(text));
    case "str":
      return add(CELL_KIND.text, 0, decodeKept(text));
    case "s": {
      const index = number(text);
      if (index >= 0 && index < context.sharedStrings.length) {
        add(CELL_KIND.shared, index);
      }
      return;
    }
    case "b":
      return add(CELL_KIND.logical, number(text) !== 0 ? 1 : 0);
    case "e":
      return add(CELL_KIND.error, 0, appendKept("", text));
    case "d": {
      const instant = parseIsoDate(text.trim());
      if (instant) add(CELL_KIND.date, instant.getTime());
      else add(CELL_KIND.error, 0, appendKept("", text));
      return;
    }
  }
  const value = number(text);
  if (!context.dateStyles[cell.style]) return add(CELL_KIND.number, value);
  const days = value - EPOCH_SERIAL + (context.date1904 ? DAYS_1904 : 0);
  add(CELL_KIND.date, Math.round(days * MS_PER_DAY));
}

/**
 * Reads a worksheet part, handing its rows and cells to the visitor. Refuses a sheet whose rows
 * or columns are out of order or out of the format's range.
 */
export async function scanSheet(
  pieces: AsyncIterable<string>,
  context: SheetContext,
  visitor: SheetVisitor,
): Promise<void> {
  let rowNumber = 0;
  let lastColumn = 0;
  let inRow = false;
  let cell: OpenCell | undefined;
  let readingValue = false;
  /** The text of the inline string's run being read, as written; undefined outside one. */
  let run: string | undefined;
  let phonetic = 0;

  await scanXml(pieces, {
    open(name, attributes) {
      switch (name) {
        case "row": {
          const reference = attributes.get("r");
          const number = reference ? Number(reference) : rowNumber + 1;
          if (
            !Number.isInteger(number) ||
            number <= rowNumber ||
            number > MAX_ROW
          ) {
            throw ReadRefusal.notWorkbook();
          }
          rowNumber = number;
          inRow = true;
          lastColumn = 0;
          visitor.row(number);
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
            readingValue = true;
          }
          return;
        case "f":
          if (cell) cell.formula = true;
          return;
        case "is":
          if (cell) cell.inline = "";
          return;
        case "t":
          if (cell?.inline !== undefined && phonetic === 0) run = "";
          return;
        case "rPh":
          phonetic += 1;
          return;
        case "mergeCell": {
          const range = parseRange(attributes.get("ref") ?? "");
          if (!range || range.right > MAX_COLUMN || range.bottom > MAX_ROW) {
            throw ReadRefusal.notWorkbook();
          }
          visitor.merge(range);
          return;
        }
      }
    },
    close(name) {
      switch (name) {
        case "v":
          readingValue = false;
          return;
        case "t":
          if (cell?.inline !== undefined && run !== undefined) {
            cell.inline = appendKept(cell.inline, decodeEscapes(run));
          }
          run = undefined;
          return;
        case "rPh":
          phonetic -= 1;
          return;
        case "c":
          if (cell && inRow) addCell(cell, context, visitor);
          cell = undefined;
          return;
        case "row":
          inRow = false;
          return;
      }
    },
    text(piece) {
      if (!cell) return;
      if (readingValue) cell.value = appendWritten(cell.value ?? "", piece);
      else if (run !== undefined) run = appendWritten(run, piece);
    },
  });
}
