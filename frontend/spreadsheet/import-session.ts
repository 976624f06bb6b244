// What the import tab asks of the workbook the user picked: its sheets, a sheet's header cells,
// the review of a mapping and the insertions that write it. The session holds the workbook and
// the last review, and answers only results, so that it can run in a worker (import-client.ts).
import { createRecordId } from "@/storage/record-id";
import { IMPORT_BOUNDS } from "./import-bounds";
import type { KnownCategory } from "./import-categories";
import { columnOptions, type ColumnOption } from "./import-cells";
import type { ColumnMapping } from "./mapping-fields";
import { buildReview, type ImportReview } from "./import-review";
import { importInserts, type ImportInserts } from "./import-write";
import {
  ReadRefusal,
  readOutcome,
  type ReadOutcome,
} from "./workbook-reader/read-refusal";
import {
  WorkbookReader,
  type ReadBounds,
} from "./workbook-reader/workbook-reader";

/** What the review dialog shows of a review. */
export interface ReviewSummary {
  totalRows: number;
  validRecords: number;
  newCategories: number;
  newSubcategories: number;
}

export interface WorkbookSession {
  /** Reads the workbook's list of sheets from the file's bytes. */
  open(bytes: ArrayBuffer): Promise<ReadOutcome<string[]>>;
  /** The header cells of the named sheet, read through once; none when there is no such sheet. */
  header(sheetName: string): Promise<ReadOutcome<ColumnOption[]>>;
  /** Builds the review of the sheet through the mapping, and keeps it for `inserts`. */
  review(
    sheetName: string,
    mapping: ColumnMapping,
    categories: KnownCategory[],
  ): Promise<ReadOutcome<ReviewSummary>>;
  /**
   * The insertions that write the last review into the account. The review is handed over with
   * them: a large one is not held twice while it is written, and a failed write is reviewed anew.
   */
  inserts(accountId: string): Promise<ImportInserts>;
}

export class ImportSession implements WorkbookSession {
  private reader?: WorkbookReader;
  private lastReview?: ImportReview;

  constructor(private readonly bounds: ReadBounds = IMPORT_BOUNDS) {}

  open(bytes: ArrayBuffer): Promise<ReadOutcome<string[]>> {
    return readOutcome(async () => {
      this.reader = await WorkbookReader.open(
        new Uint8Array(bytes),
        this.bounds,
      );
      return this.reader.sheetNames;
    });
  }

  header(sheetName: string): Promise<ReadOutcome<ColumnOption[]>> {
    return readOutcome(async () => {
      const sheet = await this.workbook().sheet(sheetName);
      return sheet ? columnOptions(sheet.header) : [];
    });
  }

  async review(
    sheetName: string,
    mapping: ColumnMapping,
    categories: KnownCategory[],
  ): Promise<ReadOutcome<ReviewSummary>> {
    this.lastReview = undefined;
    const sheet = await readOutcome(async () =>
      this.workbook().sheet(sheetName),
    );
    if ("refusal" in sheet) return sheet;
    const outcome = buildReview(
      sheet.value,
      mapping,
      categories,
      createRecordId,
    );
    if ("refusal" in outcome) return outcome;
    const review = outcome.review;
    this.lastReview = review;
    return {
      value: {
        totalRows: review.totalRows,
        validRecords: review.transactions.length,
        newCategories: review.newCategories.size,
        newSubcategories: review.newSubcategories.size,
      },
    };
  }

  inserts(accountId: string): Promise<ImportInserts> {
    const review = this.lastReview;
    this.lastReview = undefined;
    if (!review) {
      return Promise.reject(new Error("There is no review to import."));
    }
    return Promise.resolve(importInserts(review, accountId, createRecordId));
  }

  private workbook(): WorkbookReader {
    if (!this.reader) throw ReadRefusal.notWorkbook();
    return this.reader;
  }
}
