import type { CellValue, Workbook, Worksheet } from "exceljs";
import { categoryText, cellText, type ColumnOption } from "./import-cells";
import {
  CategoryResolver,
  type KnownCategory,
  type NewCategory,
  type NewSubCategory,
} from "./import-categories";
import { mappedColumn, type ColumnMapping } from "./import-mapping";
import { importRowSchema, type ImportRow } from "./import-row";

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

export type ReviewOutcome =
  | { review: ImportReview }
  | { refusal: (typeof REVIEW_REFUSALS)[keyof typeof REVIEW_REFUSALS] };

/** The cells of row 1 that hold a value, in column order. */
export function headerOptions(sheet: Worksheet): ColumnOption[] {
  const options: ColumnOption[] = [];
  sheet.getRow(1).eachCell((cell, column) => {
    options.push({
      address: cell.address,
      value: cellText(cell.value) ?? "",
      column,
    });
  });
  return options;
}

/**
 * Reads every data row of the named sheet through the mapping: resolves its category and
 * sub-category against the account's `categories` (registering those it lacks) and keeps the
 * rows that validate.
 */
export function buildReview(
  workbook: Workbook,
  sheetName: string,
  mapping: ColumnMapping,
  categories: readonly KnownCategory[],
  createId: () => string,
): ReviewOutcome {
  const sheet = workbook.worksheets.find((each) => each.name === sheetName);
  if (!sheet) return { refusal: REVIEW_REFUSALS.noSheet };
  const totalRows = sheet.rowCount;
  if (totalRows <= 1) return { refusal: REVIEW_REFUSALS.noData };

  const resolver = new CategoryResolver(categories, createId);
  const column = (field: Parameters<typeof mappedColumn>[1]) =>
    mappedColumn(mapping, field);
  const columns = {
    title: column("title"),
    date: column("date"),
    amount: column("amount"),
    description: column("description"),
    payee: column("payee"),
    category: column("category"),
    subCategory: column("subCategory"),
    isTemporary: column("isTemporary"),
  };
  const kept: ImportRow[] = [];
  sheet.eachRow((row, rowNumber) => {
    if (rowNumber < 2) return;
    const value = (at: number | undefined): CellValue =>
      at === undefined ? null : row.getCell(at).value;
    const nameIn = (at: number | undefined) =>
      at === undefined ? undefined : categoryText(value(at));
    const { categoryId, subCategoryId } = resolver.resolve(
      nameIn(columns.category),
      nameIn(columns.subCategory),
    );
    const parsed = importRowSchema.safeParse({
      title: value(columns.title),
      date: value(columns.date),
      amount: value(columns.amount),
      description: value(columns.description),
      payee: value(columns.payee),
      isTemporary:
        columns.isTemporary === undefined
          ? "false"
          : value(columns.isTemporary),
      categoryId,
      subCategoryId,
    });
    if (parsed.success) kept.push(parsed.data);
  });
  if (kept.length === 0) return { refusal: REVIEW_REFUSALS.noValidRows };
  return {
    review: {
      transactions: kept,
      newCategories: resolver.newCategories,
      newSubcategories: resolver.newSubcategories,
      totalRows,
    },
  };
}
