import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { IMPORT_BOUNDS } from "../import-bounds";
import type { CellValue } from "./cell-value";
import { WorkbookReader } from "./workbook-reader";

const FOLDER = join(
  dirname(fileURLToPath(import.meta.url)),
  "testing/real-workbooks",
);

/** The statement's rows as every writer holds them, but for the titles and descriptions. */
const STATEMENT = [
  [new Date(Date.UTC(2024, 0, 5)), 1200],
  [new Date(Date.UTC(2024, 0, 6)), -3.99],
  [new Date(Date.UTC(2024, 0, 7)), -12.5],
  [new Date(Date.UTC(2024, 0, 8)), -850],
  [new Date(Date.UTC(2024, 0, 9)), 0.42],
];
const TITLES = ["Coffee", "Groceries", "Rent", "Interest"];

/** The statement's rows with these titles of row 2 and these descriptions. */
const statement = (firstTitle: string, descriptions: string[]) =>
  STATEMENT.map(([date, amount], index) => [
    index + 2,
    index === 0 ? firstTitle : TITLES[index - 1],
    date,
    amount,
    descriptions[index],
  ]);

const ESCAPED = [
  "Salary _x000D_ January",
  "a\u001bb",
  "Market",
  "Flat",
  "Bank",
];
/** Written by programs that leave the text `_x000D_` unescaped, and drop ESC. */
const UNESCAPED = ["Salary \r January", "ab", "Market", "Flat", "Bank"];

describe("workbooks written by other programs", () => {
  it.each<[string, number, CellValue[][]]>([
    ["xlsxwriter-escapes", 1_048_576, statement("Refund\r\nref 123", ESCAPED)],
    ["xlsxwriter-inline", 6, statement("Refund\r\nref 123", ESCAPED)],
    [
      "xlsxwriter-far-merge",
      1_048_576,
      statement(
        "Refund\r\nref 123",
        Array.from({ length: 5 }, () => "note"),
      ),
    ],
    [
      "gnumeric-styled-rows",
      1_048_576,
      statement("Refund\nref 123", UNESCAPED),
    ],
    [
      "gnumeric-styled-tail",
      1_048_576,
      statement("Refund\nref 123", UNESCAPED),
    ],
    [
      "libreoffice-multiline",
      6,
      statement("Refund\nref 123", [
        "Salary January",
        "Cafe",
        "Market",
        "Flat (merged D5:D6)",
        "Flat (merged D5:D6)",
      ]),
    ],
    ["openpyxl-statement", 6, statement("Refund\r\nref 123", UNESCAPED)],
    ["case-parts", 1_048_576, statement("Refund\r\nref 123", ESCAPED)],
  ])("reads %s.xlsx as its writer wrote it", async (name, lastRow, rows) => {
    const bytes = new Uint8Array(readFileSync(join(FOLDER, `${name}.xlsx`)));
    const reader = await WorkbookReader.open(bytes, IMPORT_BOUNDS);
    const sheet = await reader.sheet(reader.sheetNames[0]);
    const read: CellValue[][] = [];
    sheet?.eachRow([1, 2, 3, 4], (number, cell) =>
      read.push([number, cell(1), cell(2), cell(3), cell(4)]),
    );
    expect(sheet?.lastRow).toBe(lastRow);
    expect(read).toEqual([
      [1, "Title", "Date", "Amount", "Description"],
      ...rows,
    ]);
  });
});
