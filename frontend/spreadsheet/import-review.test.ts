import * as ExcelJS from "exceljs";
import { afterEach, describe, expect, it } from "vitest";
import { MAX_TEXT_LENGTH } from "@/storage/text-length";
import { startOfLocalDay } from "@/transactions/ledger-day";
import {
  buildExportWorkbook,
  type ExportedTransaction,
} from "./export-workbook";
import type { KnownCategory } from "./import-categories";
import { columnOptions } from "./import-cells";
import { columnMappingSchema } from "./import-mapping";
import type { ColumnMapping, ColumnMappingInput } from "./mapping-fields";
import { buildReview, REVIEW_REFUSALS } from "./import-review";
import { prepareRows } from "./import-ledger";
import {
  sheetXml,
  workbookArchive,
} from "./workbook-reader/testing/workbook-archive";
import { WorkbookReader } from "./workbook-reader/workbook-reader";

const counter = () => {
  let next = 0;
  return () => `new${++next}`;
};

const BOUNDS = {
  fileBytes: 1e6,
  partBytes: 1e6,
  rows: 100,
  texts: 100,
  headerCells: 20,
};

/** The reader of the bytes of a workbook written from `build`. */
async function reread(build: (workbook: ExcelJS.Workbook) => void) {
  const written = new ExcelJS.Workbook();
  build(written);
  const bytes = new Uint8Array(await written.xlsx.writeBuffer());
  return WorkbookReader.open(bytes, BOUNDS);
}

/** The review of the named sheet of a workbook. */
const reviewOf = async (
  workbook: WorkbookReader,
  sheetName: string,
  mapping: ColumnMapping,
  categories: readonly KnownCategory[],
  createId: () => string,
) =>
  buildReview(await workbook.sheet(sheetName), mapping, categories, createId);

const sheetOf = (rows: ExcelJS.CellValue[][]) =>
  reread((workbook) => {
    const sheet = workbook.addWorksheet("Data");
    for (const row of rows) sheet.addRow(row);
  });

const mapping = (input: Partial<ColumnMappingInput>) =>
  columnMappingSchema.parse({
    title: "1",
    date: "2",
    amount: "3",
    description: "",
    payee: "",
    category: "",
    subCategory: "",
    isTemporary: "",
    ...input,
  });

const HEADER = ["Title", "Date", "Amount", "Category", "Temporary"];

describe("the column mapping", () => {
  it.each([
    [{}, []],
    [{ title: "" }, ["title: Title column is required"]],
    [
      { date: "", amount: "" },
      ["date: Date column is required", "amount: Amount column is required"],
    ],
    [{ payee: "x" }, ["payee: Invalid column type"]],
    [{ category: "", isTemporary: "4" }, []],
    [{ description: "3", payee: "3" }, []],
  ])("%j gives %j", (change, messages) => {
    const parsed = columnMappingSchema.safeParse({
      ...{
        title: "1",
        date: "2",
        amount: "3",
        description: "",
        payee: "",
        category: "",
        subCategory: "",
        isTemporary: "",
      },
      ...change,
    });
    expect(
      parsed.success
        ? []
        : parsed.error.issues.map(
            (issue) => `${issue.path.join(".")}: ${issue.message}`,
          ),
    ).toEqual(messages);
  });
});

describe("building the review", () => {
  it("offers the header cells that hold a value, as text, in column order", async () => {
    const workbook = await reread((book) => {
      const sheet = book.addWorksheet("Data");
      sheet.getCell("A1").value = "Title";
      sheet.getCell("C1").value = 2024;
      sheet.getCell("D1").value = {
        richText: [{ text: "Am" }, { text: "ount" }],
      };
      sheet.getCell("E1").value = true;
      sheet.getCell("F1").value = { formula: "1+1", result: 2 };
    });
    const sheet = await workbook.sheet("Data");
    expect(columnOptions(sheet?.header ?? [])).toEqual([
      { address: "A1", value: "Title", column: 1 },
      { address: "C1", value: "2024", column: 3 },
      { address: "D1", value: "Amount", column: 4 },
      { address: "E1", value: "TRUE", column: 5 },
      { address: "F1", value: "2", column: 6 },
    ]);
  });

  it.each([
    [
      "a sheet of that name is missing",
      [HEADER, ["Bread", null, 1]],
      "Other",
      REVIEW_REFUSALS.noSheet,
    ],
    ["only the header row", [HEADER], "Data", REVIEW_REFUSALS.noData],
    [
      "no valid row",
      [HEADER, [12, null, 1], ["Bread", null, "12.50"]],
      "Data",
      REVIEW_REFUSALS.noValidRows,
    ],
  ])("refuses when %s", async (_, rows, sheetName, refusal) => {
    const workbook = await sheetOf(rows);
    expect(
      await reviewOf(workbook, sheetName, mapping({}), [], counter()),
    ).toEqual({
      refusal,
    });
  });

  it("keeps the valid rows in sheet order, skips empty rows and counts the last row", async () => {
    const workbook = await reread((book) => {
      const sheet = book.addWorksheet("Data");
      sheet.addRow(HEADER);
      sheet.addRow(["Bread", "2024-03-15", -2.5, "Food", "yes"]);
      sheet.addRow(["Milk", null, 1, null, " yes"]); // the flag is invalid
      sheet.addRow([]);
      sheet.addRow(["Rent", "2024-03-01T10:00", -700, "Home", "NO"]);
      sheet.getRow(9).height = 30; // formatting alone: counted, never visited
    });
    const outcome = await reviewOf(
      workbook,
      "Data",
      mapping({ category: "4", isTemporary: "5" }),
      [{ id: "home1", name: "Home", subCategories: [] }],
      counter(),
    );
    expect(outcome).toEqual({
      review: {
        transactions: [
          expect.objectContaining({
            title: "Bread",
            isTemporary: true,
            categoryId: "new1",
          }),
          expect.objectContaining({
            title: "Rent",
            isTemporary: false,
            categoryId: "home1",
          }),
        ],
        newCategories: new Map([["new1", { name: "Food" }]]),
        newSubcategories: new Map(),
        totalRows: 9,
      },
    });
  });

  it("keeps the registration of a row that is then dropped", async () => {
    const workbook = await sheetOf([
      HEADER,
      ["Taxi", null, "12.50", "Travel"],
      ["Bread", null, -2, null],
    ]);
    const outcome = await reviewOf(
      workbook,
      "Data",
      mapping({ category: "4" }),
      [],
      counter(),
    );
    expect(outcome).toMatchObject({
      review: {
        transactions: [{ title: "Bread", categoryId: null }],
        newCategories: new Map([["new1", { name: "Travel" }]]),
      },
    });
  });

  it.each([
    ["logical values", true, false],
    ["an empty cell", null, null],
  ])("drops rows whose temporary cell holds %s", async (_, first, second) => {
    const workbook = await sheetOf([
      HEADER,
      ["A", null, 1, null, first],
      ["B", null, 1, null, second],
      ["C", null, 1, null, "YES"],
    ]);
    const outcome = await reviewOf(
      workbook,
      "Data",
      mapping({ isTemporary: "5" }),
      [],
      counter(),
    );
    expect(outcome).toMatchObject({
      review: { transactions: [{ title: "C", isTemporary: true }] },
    });
  });

  it("takes the category from text, number and rich-text cells, but not from 0, false or empty text", async () => {
    const workbook = await sheetOf([
      HEADER,
      ["A", null, 1, 7],
      ["B", null, 1, { richText: [{ text: "Fo" }, { text: "od" }] }],
      ["C", null, 1, 0],
      ["D", null, 1, false],
      ["E", null, 1, ""],
      ["F", null, 1, { formula: '"Fo"&"od"', result: "Food" }],
    ]);
    const food: KnownCategory = {
      id: "food1",
      name: "Food",
      subCategories: [],
    };
    const outcome = await reviewOf(
      workbook,
      "Data",
      mapping({ category: "4" }),
      [food],
      counter(),
    );
    expect(
      "review" in outcome &&
        outcome.review.transactions.map((row) => row.categoryId),
    ).toEqual(["new1", "food1", null, null, null, "food1"]);
  });
});

describe("a workbook written by the export", () => {
  const restoreZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = restoreZone;
  });

  it.each([
    "Asia/Tokyo",
    "Europe/Berlin",
    "UTC",
    "America/Los_Angeles",
    "Pacific/Honolulu",
  ])("imports back to the same transactions in %s", async (zone) => {
    process.env.TZ = zone;
    const day = (y: number, m: number, d: number) => new Date(y, m - 1, d);
    const food = { id: "food1", name: "Food", icon: null, accountId: "a1" };
    const lunch = {
      id: "lunch1",
      name: "Lunch",
      icon: null,
      categoryId: "food1",
      accountId: "a1",
    };
    const stored: ExportedTransaction[] = [
      [
        day(1999, 12, 31),
        0,
        "Party",
        -40.25,
        "Drinks",
        null,
        food,
        lunch,
        true,
      ],
      [
        day(2024, 3, 10),
        0,
        "Salary",
        2500,
        null,
        "Employer",
        null,
        null,
        false,
      ],
      [day(2024, 3, 10), 1, "Lunch", -12.5, null, null, food, null, false],
      [
        day(2024, 10, 27),
        0,
        "Clock change",
        0.1,
        "DST ends in Europe",
        null,
        null,
        null,
        false,
      ],
    ].map(
      (
        [
          date,
          order,
          title,
          amount,
          description,
          payee,
          category,
          subCategory,
          isTemporary,
        ],
        index,
      ) => ({
        id: `t${index}`,
        date: date as Date,
        order: order as number,
        title: title as string,
        amount: amount as number,
        balance: 0,
        description: description as string | null,
        payee: payee as string | null,
        category: category as ExportedTransaction["category"],
        subCategory: subCategory as ExportedTransaction["subCategory"],
        categoryId: (category as { id: string } | null)?.id ?? null,
        subCategoryId: (subCategory as { id: string } | null)?.id ?? null,
        isTemporary: isTemporary as boolean,
        accountId: "a1",
      }),
    );
    const written = buildExportWorkbook(ExcelJS, [
      {
        account: { id: "a1", name: "Cash", currency: "EUR" },
        transactions: stored,
      },
    ]);
    const workbook = await WorkbookReader.open(
      new Uint8Array(await written.xlsx.writeBuffer()),
      BOUNDS,
    );
    const outcome = await reviewOf(
      workbook,
      "Cash (EUR)",
      columnMappingSchema.parse({
        title: "3",
        date: "2",
        amount: "8",
        description: "4",
        payee: "5",
        category: "6",
        subCategory: "7",
        isTemporary: "10",
      }),
      [
        {
          id: "food1",
          name: "Food",
          subCategories: [{ id: "lunch1", name: "Lunch" }],
        },
      ],
      counter(),
    );
    if (!("review" in outcome)) throw new Error(outcome.refusal);
    expect(
      outcome.review.newCategories.size + outcome.review.newSubcategories.size,
    ).toBe(0);
    const imported = prepareRows(outcome.review.transactions, counter());
    const fields = (
      row: Omit<
        ExportedTransaction,
        "category" | "subCategory" | "id" | "accountId" | "balance"
      > & { dayOrder?: number },
    ) => ({
      date: row.date.getTime(),
      order: row.dayOrder ?? row.order,
      title: row.title,
      amount: row.amount,
      description: row.description,
      payee: row.payee,
      categoryId: row.categoryId,
      subCategoryId: row.subCategoryId,
      isTemporary: row.isTemporary,
    });
    expect(
      imported.map((row) => fields({ ...row, order: row.dayOrder })),
    ).toEqual(stored.map(fields));
    expect(
      imported.every(
        (row) => startOfLocalDay(row.date).getTime() === row.date.getTime(),
      ),
    ).toBe(true);
  });
});

describe("values that spreadsheets compute or decorate", () => {
  it("takes a formula's result, rich text's and a link's text; a formula without a result or with an error stays invalid", async () => {
    const march15 = new Date(Date.UTC(2024, 2, 15));
    const workbook = await reread((book) => {
      const sheet = book.addWorksheet("Data");
      sheet.addRow(["Title", "Date", "Amount"]);
      sheet.addRow([
        { richText: [{ text: "Bre" }, { text: "ad" }] },
        march15,
        1,
      ]);
      sheet.addRow(["Milk", march15, { formula: "1+1", result: 2 }]);
      sheet.addRow([
        "Rent",
        { formula: "DATE(2024,3,16)", result: new Date(Date.UTC(2024, 2, 16)) },
        3,
      ]);
      sheet.addRow([
        { text: "Shop", hyperlink: "https://example.com" },
        march15,
        4,
      ]);
      sheet.addRow([{ formula: 'UPPER("tea")', result: "TEA" }, march15, 5]);
      sheet.addRow([
        "Uncached",
        march15,
        { formula: "1+1" } as ExcelJS.CellValue,
      ]);
      sheet.addRow([
        "Error",
        march15,
        { formula: "1/0", result: { error: "#DIV/0!" } },
      ]);
      sheet.getColumn(2).numFmt = "yyyy-mm-dd";
    });
    const outcome = await reviewOf(
      workbook,
      "Data",
      mapping({}),
      [],
      counter(),
    );
    if (!("review" in outcome)) throw new Error(outcome.refusal);
    expect(
      outcome.review.transactions.map(({ title, date, amount }) => [
        title,
        date.toISOString(),
        amount,
      ]),
    ).toEqual([
      ["Bread", "2024-03-15T00:00:00.000Z", 1],
      ["Milk", "2024-03-15T00:00:00.000Z", 2],
      ["Rent", "2024-03-16T00:00:00.000Z", 3],
      ["Shop", "2024-03-15T00:00:00.000Z", 4],
      ["TEA", "2024-03-15T00:00:00.000Z", 5],
    ]);
  });
});

describe("rows that cannot be stored", () => {
  const restoreZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = restoreZone;
  });

  const long = "x".repeat(MAX_TEXT_LENGTH + 1);
  const text = (value: string) =>
    `<c t="inlineStr"><is><t>${value}</t></is></c>`;
  const number = (value: string) => `<c><v>${value}</v></c>`;
  /** A sheet of rows from 2 on, each of cells in columns A, B, C, ... */
  const rowsSheet = (rows: string[][]) =>
    workbookArchive({
      sheets: [
        [
          "Data",
          sheetXml(
            `<row r="1">${text("Title")}</row>` +
              rows
                .map(
                  (cells, index) =>
                    `<row r="${index + 2}">${cells.join("")}</row>`,
                )
                .join(""),
          ),
        ],
      ],
    });
  const ok = [text("Tea"), number("0"), number("1")];
  const longIn = (column: number) =>
    Object.assign([...ok, text("a"), text("b"), text("c"), text("d")], {
      [column - 1]: text(long),
    });
  const allTexts = {
    description: "4",
    payee: "5",
    category: "6",
    subCategory: "7",
  };

  it.each<[string, string[][], string, string]>([
    [
      "a title",
      [ok, longIn(1)],
      "UTC",
      "Row 3 cannot be imported: its title is longer than 10,000 characters.",
    ],
    [
      "a description",
      [longIn(4)],
      "UTC",
      "Row 2 cannot be imported: its description is longer than 10,000 characters.",
    ],
    [
      "a payee",
      [ok, ok, longIn(5)],
      "UTC",
      "Row 4 cannot be imported: its payee is longer than 10,000 characters.",
    ],
    [
      "a category",
      [longIn(6)],
      "UTC",
      "Row 2 cannot be imported: its category is longer than 10,000 characters.",
    ],
    [
      "a sub-category",
      [longIn(7)],
      "UTC",
      "Row 2 cannot be imported: its sub-category is longer than 10,000 characters.",
    ],
    // The row would be dropped, but the category it names would still be created.
    [
      "the category of an invalid row",
      [
        [
          text("Tea"),
          number("0"),
          text("12.50"),
          text("a"),
          text("b"),
          text(long),
        ],
      ],
      "UTC",
      "Row 2 cannot be imported: its category is longer than 10,000 characters.",
    ],
    [
      "an amount beyond any number",
      [ok, [text("Tea"), number("0"), number("1e309")]],
      "UTC",
      "Row 3 cannot be imported: its amount is too large to store.",
    ],
    // Sorted by date, row 3 comes first: row 2's running balance is the one that overflows.
    [
      "a running balance beyond any number",
      [
        [text("Late"), number("86400000"), number("1e308")],
        [text("Early"), number("0"), number("1e308")],
      ],
      "UTC",
      "Row 2 cannot be imported: its running balance is too large to store.",
    ],
    [
      "a day whose local midnight comes before the first instant",
      [ok, [text("Tea"), number("-8.64e15"), number("1")]],
      "America/New_York",
      "Row 3 cannot be imported: its date cannot be stored.",
    ],
  ])("refuses %s, naming the row", async (_, rows, zone, refusal) => {
    process.env.TZ = zone;
    const workbook = await WorkbookReader.open(rowsSheet(rows), BOUNDS);
    expect(
      await reviewOf(workbook, "Data", mapping(allTexts), [], counter()),
    ).toEqual({ refusal });
  });

  it("takes texts of the longest length, and the first instant where it is a local midnight", async () => {
    process.env.TZ = "UTC";
    const longest = "x".repeat(MAX_TEXT_LENGTH);
    const workbook = await WorkbookReader.open(
      rowsSheet([
        [
          text(longest),
          number("-8.64e15"),
          number("1e308"),
          text(longest),
          text(longest),
          text(longest),
          text(longest),
        ],
      ]),
      BOUNDS,
    );
    const outcome = await reviewOf(
      workbook,
      "Data",
      mapping(allTexts),
      [],
      counter(),
    );
    expect(outcome).toMatchObject({
      review: {
        transactions: [{ title: longest, payee: longest, amount: 1e308 }],
      },
    });
  });
});
