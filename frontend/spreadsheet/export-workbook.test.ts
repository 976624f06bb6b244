import * as ExcelJS from "exceljs";
import { describe, expect, it } from "vitest";
import type { Account, Category, SubCategory } from "@/storage";
import {
  buildExportWorkbook,
  DATE_FORMAT,
  type AccountToExport,
  type ExportedTransaction,
} from "./export-workbook";
import { IMPORT_BOUNDS } from "./import-bounds";
import type { CellValue } from "./workbook-reader/cell-value";
import { WorkbookReader } from "./workbook-reader/workbook-reader";

const account = (id: string, name: string, currency: string): Account => ({
  id,
  name,
  currency,
});

const food: Category = { id: "c1", name: "Food", icon: null, accountId: "a1" };
const bakery: SubCategory = {
  id: "s1",
  name: "Bakery",
  icon: null,
  categoryId: "c1",
  accountId: "a1",
};

function transaction(
  fields: Partial<ExportedTransaction> & { date: Date; order: number },
): ExportedTransaction {
  return {
    id: `t${fields.date.getTime()}-${fields.order}`,
    title: "Bread",
    description: null,
    payee: null,
    isTemporary: false,
    amount: -2.5,
    balance: -2.5,
    categoryId: null,
    subCategoryId: null,
    accountId: "a1",
    category: null,
    subCategory: null,
    ...fields,
  };
}

async function roundTrip(accounts: AccountToExport[]) {
  const bytes = await buildExportWorkbook(ExcelJS, accounts).xlsx.writeBuffer();
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.load(bytes);
  return workbook;
}

/** Cell values of a row from column A to J; an absent cell reads as null. */
const rowValues = (sheet: ExcelJS.Worksheet, row: number) =>
  Array.from({ length: 10 }, (_, i) => sheet.getRow(row).getCell(i + 1).value);

describe("the export workbook", () => {
  it("holds one sheet per account with the header row and the rows as given", async () => {
    const evening = new Date(Date.UTC(2024, 2, 14, 22)); // local midnight two hours east of UTC
    const morning = new Date(Date.UTC(2024, 2, 15, 5)); // local midnight five hours west
    const workbook = await roundTrip([
      {
        account: account("a1", "Cash", "EUR"),
        transactions: [
          transaction({
            date: evening,
            order: 0,
            description: "Rye",
            payee: "Baker",
            category: food,
            subCategory: bakery,
            isTemporary: true,
            amount: 100,
            balance: 100,
          }),
          transaction({
            date: evening,
            order: 1,
            category: food,
            balance: 97.5,
          }),
          transaction({ date: morning, order: 0, balance: 95 }),
        ],
      },
      { account: account("a2", "cash", "eur"), transactions: [] },
      { account: account("a3", "Savings 2024/25", "USD"), transactions: [] },
    ]);

    expect(workbook.worksheets.map((sheet) => sheet.name)).toEqual([
      "Cash (EUR)",
      "cash (eur) (2)",
      "Savings 2024_25 (USD)",
    ]);
    const [cash, empty] = workbook.worksheets;
    const header = [
      "No",
      "Date",
      "Title",
      "Description",
      "Payee",
      "Category",
      "Subcategory",
      "Amount",
      "Balance",
      "Temporary",
    ];
    expect(rowValues(cash, 1)).toEqual(header);
    expect(rowValues(cash, 2)).toEqual([
      1,
      evening,
      "Bread",
      "Rye",
      "Baker",
      "Food",
      "Bakery",
      100,
      100,
      "Yes",
    ]);
    expect(rowValues(cash, 3)).toEqual([
      2,
      evening,
      "Bread",
      null,
      null,
      "Food",
      null,
      -2.5,
      97.5,
      "No",
    ]);
    expect(rowValues(cash, 4)).toEqual([
      3,
      morning,
      "Bread",
      null,
      null,
      null,
      null,
      -2.5,
      95,
      "No",
    ]);
    expect(cash.rowCount).toBe(4);
    expect(cash.getCell("B2").numFmt).toBe(DATE_FORMAT);
    expect(cash.getCell("H2").numFmt).toBeUndefined();
    expect(empty.rowCount).toBe(1);
    expect(rowValues(empty, 1)).toEqual(header);
  });

  it("writes every text so that it reads back as it is, line ends and control characters among them", async () => {
    const texts = [
      "Refund\r\nref 123",
      "a\rb\nc",
      "Salary _x000D_ January",
      "_x005F_ and _x12_ and _X000D_",
      "esc\u001b bell\u0007 tab\t vt\u000b\u000c\u001f\uFFFE",
    ];
    const bytes = await buildExportWorkbook(ExcelJS, [
      {
        account: account("a1", "Cash", "EUR"),
        transactions: texts.map((text, order) =>
          transaction({
            date: new Date(Date.UTC(2024, 2, 15)),
            order,
            title: text,
            description: text,
            payee: text,
            category: { ...food, name: text },
            subCategory: { ...bakery, name: text },
          }),
        ),
      },
    ]).xlsx.writeBuffer();
    const reader = await WorkbookReader.open(
      new Uint8Array(bytes),
      IMPORT_BOUNDS,
    );
    const read: CellValue[][] = [];
    (await reader.sheet("Cash (EUR)"))?.eachRow(
      [3, 4, 5, 6, 7],
      (row, cell) => {
        if (row > 1) read.push([3, 4, 5, 6, 7].map(cell));
      },
    );
    expect(read).toEqual(
      texts.map((text) => Array.from({ length: 5 }, () => text)),
    );
  });
});
