// Merged ranges as the import reads them: every cell of a range reads as the range's first (top
// left) cell, and a row that holds any cell of a range other than the first holds a value.
import type { CellValue } from "./cell-value";
import type { CellRange } from "./sheet-xml";

/** The cells of a row, by column. */
type Cells = (column: number) => CellValue;

const EMPTY_ROW: Cells = () => null;

/** The rows, as sorted and disjoint [first, last] spans, that hold a range's other cells. */
function coveredRows(ranges: readonly CellRange[]): [number, number][] {
  const spans = ranges
    .map(({ top, left, bottom, right }): [number, number] => [
      right > left ? top : top + 1,
      bottom,
    ])
    .filter(([first, last]) => first <= last)
    .sort((a, b) => a[0] - b[0]);
  const joined: [number, number][] = [];
  for (const [first, last] of spans) {
    const previous = joined.at(-1);
    if (previous && first <= previous[1] + 1) {
      previous[1] = Math.max(previous[1], last);
    } else {
      joined.push([first, last]);
    }
  }
  return joined;
}

/**
 * Walks the rows of a sheet in order, as they stream by, and answers the values of the cells in
 * `columns` with merged ranges applied. Each range costs one step per column asked for, however
 * large it is.
 */
export class MergedCells {
  private readonly ranges: CellRange[];
  private readonly firstValues: CellValue[] = [];
  private readonly spans: [number, number][];
  /** The next range, by top row, not yet entered. */
  private nextRange = 0;
  private span = 0;
  /** The range last entered in each column asked for, by index. */
  private readonly latest = new Map<number, number>();
  private lastRow = 0;

  constructor(
    ranges: readonly CellRange[],
    private readonly columns: readonly number[],
  ) {
    this.ranges = ranges
      .filter((range) => range.bottom > range.top || range.right > range.left)
      .sort((a, b) => a.top - b.top);
    this.spans = coveredRows(this.ranges);
  }

  /**
   * Takes the next row that holds a value, after every row before it that only merged ranges
   * give a value; `visit` is called for each of those rows, then for this one.
   */
  row(
    number: number,
    cells: Cells,
    visit: (number: number, cell: Cells) => void,
  ): void {
    for (const covered of this.coveredBefore(number)) {
      this.enter(covered, EMPTY_ROW);
      visit(covered, (column) => this.value(covered, column, EMPTY_ROW));
    }
    this.enter(number, cells);
    visit(number, (column) => this.value(number, column, cells));
  }

  /** After the file's last row: the rows below it that merged ranges make. */
  rest(visit: (number: number, cell: Cells) => void) {
    for (const covered of this.coveredBefore(Infinity)) {
      this.enter(covered, EMPTY_ROW);
      visit(covered, (column) => this.value(covered, column, EMPTY_ROW));
    }
  }

  /** The covered rows after the last row taken and before `number`. */
  private *coveredBefore(number: number): Generator<number> {
    for (; this.span < this.spans.length; this.span += 1) {
      const [first, last] = this.spans[this.span];
      for (
        let row = Math.max(first, this.lastRow + 1);
        row < number;
        row += 1
      ) {
        if (row > last) break;
        yield row;
      }
      if (last >= number) return;
    }
  }

  private enter(number: number, cells: Cells): void {
    this.lastRow = number;
    for (
      ;
      this.nextRange < this.ranges.length &&
      this.ranges[this.nextRange].top <= number;
      this.nextRange += 1
    ) {
      const range = this.ranges[this.nextRange];
      // Entered on a later row, its first cell's row held no value.
      this.firstValues[this.nextRange] =
        range.top === number ? cells(range.left) : null;
      for (const column of this.columns) {
        if (column >= range.left && column <= range.right) {
          this.latest.set(column, this.nextRange);
        }
      }
    }
  }

  private value(number: number, column: number, cells: Cells): CellValue {
    const index = this.latest.get(column);
    const range = index === undefined ? undefined : this.ranges[index];
    if (
      index === undefined ||
      !range ||
      range.bottom < number ||
      (range.top === number && range.left === column)
    ) {
      return cells(column);
    }
    return this.firstValues[index];
  }
}
