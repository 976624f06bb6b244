// The cells of a sheet that hold a value, kept compactly while the sheet is read once: for each
// cell its column, its kind and a number (the value itself, a time, or the place of its text) in
// typed arrays, some 11 bytes a cell, and texts joined in a text table. Shared strings stay in
// the workbook's table; a cell keeps only their place.
import { float64, GrowingArray, uint16, uint32, uint8 } from "./growing-array";
import { CellError, type CellValue } from "./cell-value";
import { TextTable } from "./text-table";

/** The kinds of cell values, as a cell keeps them. */
export const CELL_KIND = {
  number: 0,
  /** A shared string: the number is its place in the shared strings. */
  shared: 1,
  /** A text of its own: the number is its place in the sheet's texts. */
  text: 2,
  /** A logical value: 1 for true, 0 for false. */
  logical: 3,
  /** An instant: the number counts milliseconds after 1970-01-01T00:00:00Z. */
  date: 4,
  /** An error value, or a formula without its result: its code is a text of the sheet's. */
  error: 5,
} as const;

export type CellKind = (typeof CELL_KIND)[keyof typeof CELL_KIND];

export class SheetStore {
  private readonly rowNumbers = new GrowingArray(uint32);
  /** Where each kept row's cells start. */
  private readonly rowStarts = new GrowingArray(uint32);
  private readonly columns = new GrowingArray(uint16);
  private readonly kinds = new GrowingArray(uint8);
  private readonly numbers = new GrowingArray(float64);
  private readonly texts = new TextTable();
  private openRow = 0;

  constructor(private readonly sharedStrings: Pick<TextTable, "get">) {}

  /** The rows kept: those that hold a cell with a value. */
  get rowCount(): number {
    return this.rowNumbers.length;
  }

  /** A row of the file begins; the cells added next are its. */
  row(number: number): void {
    this.openRow = number;
  }

  /** A cell with a value of the row that began last; `text` for the kinds that have one. */
  cell(column: number, kind: CellKind, value: number, text = ""): void {
    if (this.rowNumbers.at(this.rowNumbers.length - 1) !== this.openRow) {
      this.rowNumbers.push(this.openRow);
      this.rowStarts.push(this.columns.length);
    }
    this.columns.push(column);
    this.kinds.push(kind);
    if (kind === CELL_KIND.text || kind === CELL_KIND.error) {
      this.numbers.push(this.texts.length);
      this.texts.push(text);
    } else {
      this.numbers.push(value);
    }
  }

  /** The number of the kept row at `index`. */
  rowNumber(index: number): number {
    return this.rowNumbers.at(index);
  }

  /** The value in the column of the kept row at `index`; of two cells in a column, the later. */
  value(index: number, column: number): CellValue {
    const [first, end] = this.cellRange(index);
    for (let at = end - 1; at >= first; at -= 1) {
      if (this.columns.at(at) === column) return this.decode(at);
    }
    return null;
  }

  /** The columns and values of the kept row at `index`, in the order the file lists them. */
  cells(index: number): [number, CellValue][] {
    const [first, end] = this.cellRange(index);
    const cells: [number, CellValue][] = [];
    for (let at = first; at < end; at += 1) {
      cells.push([this.columns.at(at), this.decode(at)]);
    }
    return cells;
  }

  /** Where the cells of the kept row at `index` start and end. */
  private cellRange(index: number): [number, number] {
    const end =
      index + 1 < this.rowNumbers.length
        ? this.rowStarts.at(index + 1)
        : this.columns.length;
    return [this.rowStarts.at(index), end];
  }

  private decode(at: number): CellValue {
    const value = this.numbers.at(at);
    switch (this.kinds.at(at) as CellKind) {
      case CELL_KIND.number:
        return value;
      case CELL_KIND.shared:
        return this.sharedStrings.get(value) ?? null;
      case CELL_KIND.text:
        return this.texts.get(value) ?? "";
      case CELL_KIND.logical:
        return value === 1;
      case CELL_KIND.date:
        return new Date(value);
      case CELL_KIND.error:
        return new CellError(this.texts.get(value) ?? "");
    }
  }
}
