import type { Workbook } from "exceljs";
import type { Account, Category, SubCategory, Transaction } from "@/storage";
import type { ExcelJs } from "./excel-library";
import { accountSheetTitle, worksheetName } from "./sheet-name";

export interface ExportedTransaction extends Transaction {
  category: Category | null;
  subCategory: SubCategory | null;
}

export interface AccountToExport {
  account: Account;
  /** In ledger order: by day, then by order within the day. */
  transactions: ExportedTransaction[];
}

/** The built-in number format 14: a day as month, day and two-digit year. */
export const DATE_FORMAT = "mm-dd-yy";

export const COLUMNS = [
  { header: "No", key: "no" },
  { header: "Date", key: "date" },
  { header: "Title", key: "title" },
  { header: "Description", key: "description" },
  { header: "Payee", key: "payee" },
  { header: "Category", key: "category" },
  { header: "Subcategory", key: "subcategory" },
  { header: "Amount", key: "amount" },
  { header: "Balance", key: "balance" },
  { header: "Temporary", key: "isTemporary" },
] as const;

type ColumnKey = (typeof COLUMNS)[number]["key"];

/**
 * Characters that XML text cannot hold, and the carriage return, which XML readers turn into a line
 * feed; and an underscore that would start an escape.
 */
const TO_ESCAPE =
  // eslint-disable-next-line no-control-regex -- the control characters are what it finds
  /[\x01-\x08\x0B-\x1F\uFFFE\uFFFF]|_(?=x[0-9A-Fa-f]{4}_)/g;

/**
 * A text as a cell of the workbook holds it: each character that XML cannot carry as it is
 * written as Excel writes it, `_xHHHH_`, and an underscore that would start such an escape as
 * `_x005F_`, so that spreadsheet programs and the import read the text back as it is. The workbook
 * library would drop the control characters and write the carriage return as it stands.
 */
function escapedText(text: string): string {
  return text.replace(
    TO_ESCAPE,
    (character) =>
      `_x${character.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0")}_`,
  );
}

/** An optional text as a cell holds it; a missing one leaves its cell out. */
const optionalText = (text: string | null | undefined) =>
  text === null || text === undefined ? undefined : escapedText(text);

/** One sheet row; a missing value leaves its cell out. */
export function exportRow(
  transaction: ExportedTransaction,
  index: number,
): Record<ColumnKey, string | number | Date | undefined> {
  return {
    no: index + 1,
    date: transaction.date,
    title: escapedText(transaction.title),
    description: optionalText(transaction.description),
    payee: optionalText(transaction.payee),
    category: optionalText(transaction.category?.name),
    subcategory: optionalText(transaction.subCategory?.name),
    amount: transaction.amount,
    balance: transaction.balance,
    isTemporary: transaction.isTemporary ? "Yes" : "No",
  };
}

/**
 * One worksheet per account, in the order given, each with the header row and one row per
 * transaction. The workbook library writes a date as its serial day from the UTC instant
 * (25569 + milliseconds / 86 400 000), so a local midnight east of UTC lands on the evening before.
 */
export function buildExportWorkbook(
  excel: ExcelJs,
  accounts: readonly AccountToExport[],
): Workbook {
  const workbook = new excel.Workbook();
  const names: string[] = [];
  for (const { account, transactions } of accounts) {
    const name = worksheetName(accountSheetTitle(account), names);
    names.push(name);
    const sheet = workbook.addWorksheet(name);
    sheet.columns = COLUMNS.map((column) => ({ ...column }));
    transactions.forEach((transaction, index) => {
      const row = sheet.addRow(exportRow(transaction, index));
      row.getCell("date").numFmt = DATE_FORMAT;
    });
  }
  return workbook;
}
