// Reads what the import needs of an .xlsx workbook, and nothing else: the list of its sheets
// first, then, for a chosen sheet, that sheet's part with the shared strings and the cell
// formats. Every part is inflated as it is read, within the bounds, and no other part (themes,
// pictures, drawings, the other sheets) is ever inflated.
import type { CellValue } from "./cell-value";
import { MergedCells } from "./merged-cells";
import { ReadRefusal } from "./read-refusal";
import { SheetStore } from "./sheet-store";
import { scanSheet, type CellRange, type SheetContext } from "./sheet-xml";
import { TextTable } from "./text-table";
import {
  readDateStyles,
  readRelationships,
  readSharedStrings,
  readWorkbookList,
} from "./workbook-parts";
import { partText } from "./zip-inflate";
import { readZipDirectory, type ZipEntry } from "./zip-directory";

export interface ReadBounds {
  /** The most bytes a picked file may hold. */
  fileBytes: number;
  /** The most bytes one part that the import reads may unpack to. */
  partBytes: number;
  /** The most rows that hold a value a sheet may have, and the most merged ranges. */
  rows: number;
  /** The most shared strings (texts that cells refer to by number) a workbook may hold. */
  texts: number;
  /**
   * The most cells with a value a sheet's first row may hold: every select of the mapping offers
   * each of them.
   */
  headerCells: number;
}

/**
 * Calls back with each row that holds a value and a reader of its cells, in row order. A row that
 * holds no value of its own holds none; merged ranges fill the cells of rows that do.
 */
export type RowVisit = (
  number: number,
  cell: (column: number) => CellValue,
) => void;

const OFFICE_DOCUMENT = "/officeDocument";
const DEFAULT_WORKBOOK = "xl/workbook.xml";

const folderOf = (part: string) => part.slice(0, part.lastIndexOf("/") + 1);

/** Where the relationships of a part are kept: "xl/workbook.xml" has "xl/_rels/workbook.xml.rels". */
const relationshipsOf = (part: string) =>
  `${folderOf(part)}_rels/${part.slice(part.lastIndexOf("/") + 1)}.rels`;

/** A cell of a sheet's first row that holds a value. */
export interface HeaderCell {
  /** Its column number, 1 for column A. */
  column: number;
  value: CellValue;
}

/** Row 1's cells that hold a value, in column order, each cell of a merged range as its first. */
function headerCells(
  cells: [number, CellValue][],
  merges: readonly CellRange[],
): HeaderCell[] {
  const values = new Map(cells);
  const written = new Map(cells);
  let covered = 0;
  for (const range of merges
    .filter(({ top }) => top === 1)
    .sort((a, b) => a.left - b.left)) {
    const first = written.get(range.left) ?? null;
    const from = Math.max(range.left + 1, covered + 1);
    for (let column = from; column <= range.right; column += 1) {
      values.set(column, first);
    }
    covered = Math.max(covered, range.right);
  }
  return [...values]
    .sort(([a], [b]) => a - b)
    .map(([column, value]) => ({ column, value }));
}

/** One worksheet, read once through when it is chosen, with the cells that hold a value. */
export class Sheet {
  constructor(
    /** The number of its last row as the file records it, rows of merged ranges included. */
    readonly lastRow: number,
    /** The cells of row 1 that hold a value. */
    readonly header: HeaderCell[],
    private readonly merges: readonly CellRange[],
    private readonly store: SheetStore,
  ) {}

  /**
   * Calls back with each row that holds a value, the header row among them, in row order;
   * `columns` are those whose cells will be asked for.
   */
  eachRow(columns: readonly number[], visit: RowVisit): void {
    const merged = new MergedCells(this.merges, columns);
    for (let index = 0; index < this.store.rowCount; index += 1) {
      const number = this.store.rowNumber(index);
      const cells = merged.row(number, (column) =>
        this.store.value(index, column),
      );
      visit(number, cells);
    }
  }
}

export class WorkbookReader {
  private context?: Promise<SheetContext>;
  private readonly read = new Map<string, Promise<Sheet>>();

  private constructor(
    private readonly bytes: Uint8Array<ArrayBuffer>,
    private readonly bounds: ReadBounds,
    /** The parts of the sheets, by sheet name, in workbook order. */
    private readonly sheetParts: Map<string, ZipEntry>,
    private readonly date1904: boolean,
    private readonly sharedStringsPart: ZipEntry | undefined,
    private readonly stylesPart: ZipEntry | undefined,
  ) {}

  /** Reads the list of sheets; refuses a file that is too large or holds no sheet. */
  static async open(
    bytes: Uint8Array<ArrayBuffer>,
    bounds: ReadBounds,
  ): Promise<WorkbookReader> {
    if (bytes.length > bounds.fileBytes) {
      throw ReadRefusal.fileTooLarge(bounds.fileBytes);
    }
    const entries = readZipDirectory(bytes);
    const text = (part: string) => {
      const entry = entries.find(part);
      return entry && partText(bytes, entry, bounds.partBytes);
    };
    const relationships = async (part: string) => {
      const pieces = text(relationshipsOf(part));
      return pieces
        ? [...(await readRelationships(pieces, folderOf(part))).entries()]
        : [];
    };

    const workbookPart =
      (await relationships("")).find(([, { type }]) =>
        type.endsWith(OFFICE_DOCUMENT),
      )?.[1].part ?? DEFAULT_WORKBOOK;
    const workbook = text(workbookPart);
    if (!workbook) throw ReadRefusal.notWorkbook();
    const list = await readWorkbookList(workbook);
    const related = new Map(await relationships(workbookPart));
    // Each part is one sheet at most, and the archive holds at most 65,535 parts: the list of
    // sheets stays as long as a workbook's can be, however many entries its list repeats.
    const sheetParts = new Map<string, ZipEntry>();
    const taken = new Set<ZipEntry>();
    for (const { name, relationship } of list.sheets) {
      const target = related.get(relationship);
      const entry = target?.type.endsWith("/worksheet")
        ? entries.find(target.part)
        : undefined;
      if (entry && !sheetParts.has(name) && !taken.has(entry)) {
        sheetParts.set(name, entry);
        taken.add(entry);
      }
    }
    if (sheetParts.size === 0) throw ReadRefusal.notWorkbook();
    const partOfType = (ending: string) => {
      const part = [...related.values()].find(({ type }) =>
        type.endsWith(ending),
      )?.part;
      return part === undefined ? undefined : entries.find(part);
    };
    return new WorkbookReader(
      bytes,
      bounds,
      sheetParts,
      list.date1904,
      partOfType("/sharedStrings"),
      partOfType("/styles"),
    );
  }

  /** The names of the worksheets, in workbook order. */
  get sheetNames(): string[] {
    return [...this.sheetParts.keys()];
  }

  /** The named sheet, read through once; undefined when the workbook has none of that name. */
  sheet(name: string): Promise<Sheet> | undefined {
    const part = this.sheetParts.get(name);
    if (part === undefined) return undefined;
    let sheet = this.read.get(name);
    if (!sheet) {
      sheet = this.readSheet(part);
      this.read.set(name, sheet);
      // A refused read is not kept: asked again, the sheet is read again and refused again.
      sheet.catch(() => this.read.delete(name));
    }
    return sheet;
  }

  private async readSheet(part: ZipEntry): Promise<Sheet> {
    const context = await this.sheetContext();
    const store = new SheetStore(context.sharedStrings);
    let lastRow = 0;
    const merges: CellRange[] = [];
    await scanSheet(this.text(part), context, {
      row(number) {
        lastRow = number;
        store.row(number);
      },
      cell: (column, kind, value, text) => {
        store.cell(column, kind, value, text);
        if (store.rowCount > this.bounds.rows) {
          throw ReadRefusal.tooManyRows(this.bounds.rows);
        }
      },
      merge: (range) => {
        if (merges.length >= this.bounds.rows) {
          throw ReadRefusal.tooManyMerges(this.bounds.rows);
        }
        merges.push(range);
        lastRow = Math.max(lastRow, range.bottom);
      },
    });
    const firstRow = store.rowCount > 0 && store.rowNumber(0) === 1;
    const header = headerCells(firstRow ? store.cells(0) : [], merges);
    if (header.length > this.bounds.headerCells) {
      throw ReadRefusal.tooManyHeaderCells(this.bounds.headerCells);
    }
    return new Sheet(lastRow, header, merges, store);
  }

  private text(part: ZipEntry): AsyncIterable<string> {
    return partText(this.bytes, part, this.bounds.partBytes);
  }

  /** The shared strings and cell formats, read on the first sheet's read. */
  private sheetContext(): Promise<SheetContext> {
    this.context ??= (async () => {
      const strings =
        this.sharedStringsPart && this.text(this.sharedStringsPart);
      const styles = this.stylesPart && this.text(this.stylesPart);
      return {
        sharedStrings: strings
          ? await readSharedStrings(strings, this.bounds.texts)
          : new TextTable(),
        dateStyles: styles ? await readDateStyles(styles) : [],
        date1904: this.date1904,
      };
    })();
    return this.context;
  }
}
