import { MAX_TEXT_LENGTH } from "@/storage/text-length";
import { categoryText } from "./import-cells";
import type { CellValue } from "./workbook-reader/cell-value";
import {
  CategoryResolver,
  type KnownCategory,
  type NewCategory,
  type NewSubCategory,
} from "./import-categories";
import {
  mappedColumn,
  MAPPING_FIELDS,
  type ColumnMapping,
  type MappingField,
} from "./mapping-fields";
import { importRowSchema, type ImportRow } from "./import-row";
import { prepareRows } from "./import-ledger";
import { ReadRefusal, refusalOf } from "./workbook-reader/read-refusal";
import type { Sheet } from "./workbook-reader/workbook-reader";

/** What one submitted mapping found, shown by the review and written by the import. */
export interface ImportReview {
  /** The valid rows in sheet order. */
  transactions: ImportRow[];
  /** Categories and sub-categories to create, by their new identifiers, in order of registration. */
  newCategories: Map<string, NewCategory>;
  newSubcategories: Map<string, NewSubCategory>;
  /** The number of the sheet's last row as the file records it, the header row included. */
  totalRows: number;
}

export const REVIEW_REFUSALS = {
  noSheet: "Could not find the sheet specified.",
  noData: "Could not find data in sheet.",
  noValidRows: "No valid rows found in sheet.",
} as const;

export type ReviewOutcome = { review: ImportReview } | { refusal: string };

/** The refusal of a whole review because of one row, named by its number in the sheet. */
const rowRefusal = (row: number, reason: string) =>
  `Row ${row} cannot be imported: ${reason}.`;

/** The fields whose text is stored, with the word that names them in a refusal. */
const TEXT_FIELDS = [
  ["title", "title"],
  ["description", "description"],
  ["payee", "payee"],
  ["category", "category"],
  ["subCategory", "sub-category"],
] as const;

/** Refuses a row whose mapped text is longer than a stored text may be. */
function checkTextLengths(
  row: number,
  texts: Record<(typeof TEXT_FIELDS)[number][0], unknown>,
): void {
  for (const [field, word] of TEXT_FIELDS) {
    const text = texts[field];
    if (typeof text === "string" && text.length > MAX_TEXT_LENGTH) {
      throw new ReadRefusal(
        rowRefusal(
          row,
          `its ${word} is longer than ${MAX_TEXT_LENGTH.toLocaleString("en-US")} characters`,
        ),
      );
    }
  }
}

/**
 * The refusal of the first row, in the order the import writes them, whose day or running balance
 * the database cannot hold: a day whose local midnight is no valid instant, a sum grown infinite.
 */
function ledgerRefusal(
  rows: readonly ImportRow[],
  rowNumbers: readonly number[],
): string | undefined {
  for (const prepared of prepareRows(rows, () => "")) {
    const row = rowNumbers[prepared.source];
    if (Number.isNaN(prepared.date.getTime())) {
      return rowRefusal(row, "its date cannot be stored");
    }
    if (!Number.isFinite(prepared.balance)) {
      return rowRefusal(row, "its running balance is too large to store");
    }
  }
  return undefined;
}

/**
 * Reads every data row of the sheet through the mapping: resolves its category and sub-category
 * against the account's `categories` (registering those it lacks) and keeps the rows that
 * validate. Refuses the whole review, naming the row, when a row holds what cannot be stored.
 */
export function buildReview(
  sheet: Sheet | undefined,
  mapping: ColumnMapping,
  categories: readonly KnownCategory[],
  createId: () => string,
): ReviewOutcome {
  if (!sheet) return { refusal: REVIEW_REFUSALS.noSheet };
  const totalRows = sheet.lastRow;
  if (totalRows <= 1) return { refusal: REVIEW_REFUSALS.noData };

  const columns = Object.fromEntries(
    MAPPING_FIELDS.map(({ name }) => [name, mappedColumn(mapping, name)]),
  ) as Record<MappingField, number | undefined>;
  const mapped = [...new Set(Object.values(columns))].filter(
    (column) => column !== undefined,
  );
  const resolver = new CategoryResolver(categories, createId);
  const kept: ImportRow[] = [];
  const keptRows: number[] = [];

  const read = refusalOf(() =>
    sheet.eachRow(mapped, (rowNumber, cell) => {
      if (rowNumber < 2) return;
      const value = (field: MappingField): CellValue => {
        const column = columns[field];
        return column === undefined ? null : cell(column);
      };
      const nameIn = (field: MappingField) =>
        columns[field] === undefined ? undefined : categoryText(value(field));
      const category = nameIn("category");
      const subCategory = nameIn("subCategory");
      const amount = value("amount");
      checkTextLengths(rowNumber, {
        title: value("title"),
        description: value("description"),
        payee: value("payee"),
        category,
        subCategory,
      });
      if (typeof amount === "number" && Math.abs(amount) === Infinity) {
        throw new ReadRefusal(
          rowRefusal(rowNumber, "its amount is too large to store"),
        );
      }
      const { categoryId, subCategoryId } = resolver.resolve(
        category,
        subCategory,
      );
      const parsed = importRowSchema.safeParse({
        title: value("title"),
        date: value("date"),
        amount,
        description: value("description"),
        payee: value("payee"),
        isTemporary:
          columns.isTemporary === undefined ? "false" : value("isTemporary"),
        categoryId,
        subCategoryId,
      });
      if (parsed.success) {
        kept.push(parsed.data);
        keptRows.push(rowNumber);
      }
    }),
  );
  if (read !== undefined) return { refusal: read };
  if (kept.length === 0) return { refusal: REVIEW_REFUSALS.noValidRows };
  const refusal = ledgerRefusal(kept, keptRows);
  if (refusal !== undefined) return { refusal };
  return {
    review: {
      transactions: kept,
      newCategories: resolver.newCategories,
      newSubcategories: resolver.newSubcategories,
      totalRows,
    },
  };
}
