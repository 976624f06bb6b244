// Merged ranges as the import reads them: every cell of a range reads as the range's first (top
// left) cell. Only rows that hold a value of their own are read, so a range that reaches far down
// past the sheet's values adds no rows.
import type { CellValue } from "./cell-value";
import type { CellRange } from "./sheet-xml";

/** The cells of a row, by column. */
type Cells = (column: number) => CellValue;

/**
 * Walks the rows that hold a value, in order, as they stream by, and answers the values of the
 * cells in `columns` with merged ranges applied. Each range costs one step per column asked for,
 * however large it is.
 */
export class MergedCells {
  private readonly ranges: CellRange[];
  private readonly firstValues: CellValue[] = [];
  /** The next range, by top row, not yet entered. */
  private nextRange = 0;
  /** The range last entered in each column asked for, by index. */
  private readonly latest = new Map<number, number>();

  constructor(
    ranges: readonly CellRange[],
    private readonly columns: readonly number[],
  ) {
    this.ranges = ranges
      .filter((range) => range.bottom > range.top || range.right > range.left)
      .sort((a, b) => a.top - b.top);
  }

  /** Takes the next row that holds a value, after the rows taken before; answers its cells. */
  row(number: number, cells: Cells): Cells {
    this.enter(number, cells);
    return (column) => this.value(number, column, cells);
  }

  private enter(number: number, cells: Cells): void {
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
