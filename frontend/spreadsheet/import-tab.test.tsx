import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import * as ExcelJS from "exceljs";
import JSZip from "jszip";
import { expect, it, vi } from "vitest";
import { appHarness } from "@/shell/testing/app-harness";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import {
  sheetXml,
  workbookArchive,
} from "./workbook-reader/testing/workbook-archive";
import type { TestZipEntry } from "./workbook-reader/testing/zip-writer";

// The workbook is read in this process, as the window's worker reads it; every read of a chosen
// file's workbook is counted.
const workbookReads = vi.hoisted(() => ({ count: 0 }));
vi.mock("./import-client", async () => {
  const { inProcessSession } = await import("./testing/in-process-session");
  return {
    startWorkbookSession: () => {
      const session = inProcessSession();
      return {
        ...session,
        open: (bytes: ArrayBuffer) => {
          workbookReads.count += 1;
          return session.open(bytes);
        },
      };
    },
  };
});

const CASH = "cashaccount0000000000001";
const OTHER = "otheraccount000000000002";
const DAY = Date.UTC(2024, 2, 15) / 1000;

/** An .xlsx file holding one sheet "Data" with these rows. */
async function workbookFile(rows: ExcelJS.CellValue[][]): Promise<File> {
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet("Data");
  for (const row of rows) sheet.addRow(row);
  workbook.addWorksheet("Empty");
  const bytes = await workbook.xlsx.writeBuffer();
  return new File([bytes], "data.xlsx");
}

const HEADER = ["Title", "Date", "Amount", "Category"];

/** A zip holding a workbook of one sheet, to take apart. */
async function workbookZip(): Promise<JSZip> {
  const workbook = new ExcelJS.Workbook();
  workbook.addWorksheet("Data").addRow(HEADER);
  return JSZip.loadAsync(await workbook.xlsx.writeBuffer());
}

const zipped = (zip: JSZip) => zip.generateAsync({ type: "arraybuffer" });

/** Files that yield no sheet, each as the bytes of a file named "data.xlsx". */
const UNREADABLE: [string, () => Promise<BlobPart>][] = [
  [
    "a zip that holds no workbook",
    () => zipped(new JSZip().file("notes.txt", "Title;Date;Amount")),
  ],
  [
    "a workbook without sheets",
    async () => {
      const zip = await workbookZip();
      const part = zip.file("xl/workbook.xml");
      if (!part) throw new Error("the workbook has no workbook part");
      const xml = await part.async("string");
      return zipped(
        zip.file(
          "xl/workbook.xml",
          xml.replace(/<sheets>.*<\/sheets>/s, "<sheets/>"),
        ),
      );
    },
  ],
  [
    "a workbook missing its sheet part",
    async () =>
      zipped((await workbookZip()).remove("xl/worksheets/sheet1.xml")),
  ],
  [
    "a text file",
    () => Promise.resolve("Title;Date;Amount\nBread;2024-03-15;-2\n"),
  ],
];

describeWithSqlService("the import tab", () => {
  const app = appHarness();

  const user = userEvent.setup();
  const combobox = (name: RegExp | string) =>
    screen.getByRole("combobox", { name });
  async function choose(name: RegExp | string, option: string) {
    await user.click(combobox(name));
    await user.click(await screen.findByRole("option", { name: option }));
  }

  async function seed() {
    for (const [id, name] of [
      [CASH, "Cash"],
      [OTHER, "Bank"],
    ]) {
      await app.execute(
        "insert into accounts (id, name, currency) values (?, ?, 'EUR')",
        [id, name],
      );
    }
    await app.execute(
      "insert into categories (id, name, account_id) values ('food1', 'Food', ?)",
      [CASH],
    );
    await app.execute(
      'insert into transactions (id, title, date, is_temporary, amount, balance, "order", account_id) values (?, ?, ?, 0, ?, ?, 0, ?)',
      ["old1", "Old", DAY, 3, 3, CASH],
    );
    await app.execute(
      'insert into transactions (id, title, date, is_temporary, amount, balance, "order", account_id) values (?, ?, ?, 0, ?, ?, 1, ?)',
      ["theirs1", "Theirs", DAY, 7, 7, OTHER],
    );
  }

  /** The import tab with the account, the file and its sheet "Data" chosen. */
  async function openWith(rows: ExcelJS.CellValue[][]) {
    await app.render("/settings");
    await user.click(await screen.findByRole("tab", { name: "Import" }));
    await screen.findByRole("heading", { name: "Import" });
    await choose("Account", "Cash (EUR)");
    await user.upload(
      screen.getByLabelText("Select an xlsx file"),
      await workbookFile(rows),
    );
    await waitFor(() =>
      expect(combobox("Sheet")).toHaveProperty("disabled", false),
    );
    await choose("Sheet", "Data");
    await screen.findByText("Column Mapping");
  }

  async function mapRequired() {
    await choose(/^Title/, "Title (A1)");
    await choose(/^Date/, "Date (B1)");
    await choose(/^Amount/, "Amount (C1)");
  }

  const submit = () =>
    user.click(screen.getByRole("button", { name: "Confirm" }));

  const transactions = () =>
    app.select(
      'select title, date, "order", amount, balance, category_id as categoryId, account_id as accountId from transactions order by account_id, date, "order"',
    );

  // The longest walk through the window: on a busy machine it outlasts the harness's limit.
  it(
    "asks for the required columns, reviews the sheet and imports its valid rows",
    { timeout: 90_000 },
    async () => {
      await seed();
      await openWith([
        HEADER,
        ["Bread", "2024-03-15", -2.5, "Food"],
        ["Taxi", "2024-03-15", "12.50", "Travel"], // dropped, its category still created
        ["Salary", "2024-03-14", 100, "Work"],
      ]);
      expect(screen.getByText("Map columns in the Excel sheet")).toBeTruthy();

      await submit();
      for (const message of [
        "Title column is required",
        "Date column is required",
        "Amount column is required",
      ]) {
        expect(await screen.findByText(message)).toBeTruthy();
      }
      expect(screen.queryByRole("alertdialog")).toBeNull();

      await mapRequired();
      const clear = screen.getByRole("button", { name: "Clear Category" });
      expect(clear).toHaveProperty("disabled", true);
      await choose(/^Payee/, "Category (D1)");
      await user.click(screen.getByRole("button", { name: "Clear Payee" }));
      expect(combobox(/^Payee/).textContent).toBe("Select a column");
      await choose(/^Category/, "Category (D1)");
      await submit();

      const review = await screen.findByRole("alertdialog");
      expect(within(review).getByText("Review Import")).toBeTruthy();
      expect(
        [...review.querySelectorAll("li")].map((item) => item.textContent),
      ).toEqual([
        "Rows Detected: 4",
        "Valid Records: 2",
        "2 new categories will be created.",
      ]);
      expect(within(review).getByText("Warning")).toBeTruthy();
      await user.click(within(review).getByRole("button", { name: "Confirm" }));

      await screen.findByText("Data has been imported successfully.");
      await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
      const travel = await app.select<{ id: string }>(
        "select id from categories where name = 'Travel' and account_id = ?",
        [CASH],
      );
      const work = await app.select<{ id: string }>(
        "select id from categories where name = 'Work'",
      );
      expect(travel).toHaveLength(1);
      expect(await transactions()).toEqual([
        {
          title: "Salary",
          date: DAY - 86_400,
          order: 0,
          amount: 100,
          balance: 100,
          categoryId: work[0].id,
          accountId: CASH,
        },
        {
          title: "Bread",
          date: DAY,
          order: 1,
          amount: -2.5,
          balance: 97.5,
          categoryId: "food1",
          accountId: CASH,
        },
        {
          title: "Theirs",
          date: DAY,
          order: 0,
          amount: 7,
          balance: 7,
          categoryId: null,
          accountId: OTHER,
        },
      ]);
      // Back to the first look: only the account select, with nothing chosen.
      expect(combobox("Account").textContent).toBe("Select an account");
      expect(screen.queryByLabelText("Select an xlsx file")).toBeNull();
      expect(screen.queryByText("Column Mapping")).toBeNull();
    },
  );

  it("reports a refused import, changes nothing and keeps the choices", async () => {
    await seed();
    await openWith([
      HEADER,
      ["Bread", "2024-03-15", -2.5, "Food"],
      ["Chips", "2024-03-15", -1, "Snacks"],
    ]);
    await mapRequired();
    await choose(/^Category/, "Category (D1)");
    await submit();
    const review = await screen.findByRole("alertdialog");
    expect(
      within(review).getByText("1 new categories will be created."),
    ).toBeTruthy();
    // The category the review found goes before the import runs: its insertion is refused.
    await app.execute("delete from categories where id = 'food1'");
    const snapshot = async () => ({
      transactions: await app.select("select * from transactions order by id"),
      categories: await app.select("select * from categories order by id"),
    });
    const before = await snapshot();
    await user.click(within(review).getByRole("button", { name: "Confirm" }));

    await screen.findByText("Something went wrong while trying to import.");
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    expect(await snapshot()).toEqual(before);
    expect(before.transactions).toHaveLength(2);
    expect(combobox("Account").textContent).toBe("Cash (EUR)");
    expect(combobox("Sheet").textContent).toBe("Data");
    expect(combobox(/^Category/).textContent).toBe("Category (D1)");
  });

  it.each([
    ["only a header row", [HEADER], "Could not find data in sheet."],
    [
      "no valid row",
      [HEADER, [7, "2024-03-15", 1], ["Tea", "2024-03-15", "1"]],
      "No valid rows found in sheet.",
    ],
  ])("refuses a sheet with %s", async (_, rows, message) => {
    await seed();
    const before = await transactions();
    await openWith(rows);
    await mapRequired();
    await submit();
    await screen.findByText(message);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(await transactions()).toEqual(before);
  });

  it.each(UNREADABLE)(
    "says of %s at once that it cannot be read, and writes nothing",
    async (_, content) => {
      await seed();
      await app.render("/settings");
      await user.click(await screen.findByRole("tab", { name: "Import" }));
      await choose("Account", "Cash (EUR)");
      workbookReads.count = 0;
      await user.upload(
        screen.getByLabelText("Select an xlsx file"),
        new File([await content()], "data.xlsx"),
      );
      // Waited for longer than a retried read takes, so that a retry shows in the count.
      await screen.findByText(
        "The file could not be read as an xlsx workbook.",
        {},
        { timeout: 15_000 },
      );
      expect(workbookReads.count).toBe(1);
      expect(screen.queryByRole("combobox", { name: "Sheet" })).toBeNull();
      expect(app.executed()).toEqual([]);
    },
  );

  /** The import tab with the account chosen and `file` handed to the file input. */
  async function pick(file: File) {
    await app.render("/settings");
    await user.click(await screen.findByRole("tab", { name: "Import" }));
    await choose("Account", "Cash (EUR)");
    await user.upload(screen.getByLabelText("Select an xlsx file"), file);
  }

  it.each([
    [
      "a file that cannot be read",
      () => Promise.reject(new DOMException("", "NotReadableError")),
      Infinity,
      "The file could not be read.",
    ],
    [
      "a file larger than the import takes",
      () => Promise.reject(new Error("a file this large is never read")),
      100_000_001,
      "The file is too large to import (more than 100 MB).",
    ],
  ])("says of %s at once what is wrong", async (_, read, size, message) => {
    await seed();
    const file = await workbookFile([HEADER, ["Bread", "2024-03-15", -2.5]]);
    Object.defineProperty(file, "arrayBuffer", { value: vi.fn(read) });
    if (size !== Infinity) Object.defineProperty(file, "size", { value: size });
    await pick(file);
    await screen.findByText(message);
    expect(screen.queryByRole("combobox", { name: "Sheet" })).toBeNull();
    expect(app.executed()).toEqual([]);
  });

  it.each([
    [
      "a text longer than a stored text may be",
      [
        ["Bread", "2024-03-15", -2.5],
        ["x".repeat(10_001), "2024-03-15", 1],
      ],
      "Row 3 cannot be imported: its title is longer than 10,000 characters.",
    ],
    [
      "amounts whose running balance no number holds",
      [
        ["Bread", "2024-03-15", 1e308],
        ["Milk", "2024-03-16", 1e308],
      ],
      "Row 3 cannot be imported: its running balance is too large to store.",
    ],
  ])(
    "refuses a sheet holding %s with the row's number, before any review",
    async (_, rows, message) => {
      await seed();
      const before = await transactions();
      await openWith([HEADER, ...rows]);
      await mapRequired();
      await submit();
      await screen.findByText(message);
      expect(screen.queryByRole("alertdialog")).toBeNull();
      expect(await transactions()).toEqual(before);
    },
  );

  it("says of a sheet whose first row holds more than 1,000 cells that it is too large, and offers no mapping", async () => {
    await seed();
    const wide = Array.from({ length: 1001 }, (_, index) => `Column ${index}`);
    await pick(await workbookFile([wide, ["Bread", "2024-03-15", -2.5]]));
    await waitFor(() =>
      expect(combobox("Sheet")).toHaveProperty("disabled", false),
    );
    await choose("Sheet", "Data");
    await screen.findByText(
      "The sheet is too large to import (its first row holds more than 1,000 cells).",
    );
    expect(screen.queryByText("Column Mapping")).toBeNull();
  });

  /** The import tab with a workbook of the sheet "Data" and `entries` beside its parts chosen. */
  async function pickArchive(sheet: string, entries: TestZipEntry[] = []) {
    const bytes = workbookArchive({ sheets: [["Data", sheet]], entries });
    await pick(new File([bytes], "data.xlsx"));
    await waitFor(() =>
      expect(combobox("Sheet")).toHaveProperty("disabled", false),
    );
    await choose("Sheet", "Data");
  }

  const TITLE_ROW =
    '<row r="1"><c r="A1" t="inlineStr"><is><t>Title</t></is></c></row>';

  it("reads a workbook whose theme, which the import never needs, cannot be unpacked", async () => {
    await seed();
    await pickArchive(sheetXml(TITLE_ROW), [
      {
        name: "xl/theme/theme1.xml",
        raw: new Uint8Array([0xff, 0xff, 0xff, 0xff]),
        declaredSize: 1_500_000_000,
      },
    ]);
    await screen.findByText("Column Mapping");
  });

  it("offers the mapping of a few rows whose sheet reaches the format's last row with empty rows and a merged range", async () => {
    await seed();
    await pickArchive(
      sheetXml(
        `${TITLE_ROW}<row r="2"><c r="A2"><v>1</v></c></row><row r="1048576" ht="20" customHeight="1"/>`,
        '<mergeCells><mergeCell ref="B2:B1048576"/></mergeCells>',
      ),
    );
    await screen.findByText("Column Mapping");
  });

  it("says of a sheet of more than 500,000 rows with a value that it is too large, and offers no mapping", async () => {
    await seed();
    const rows = Array.from(
      { length: 500_001 },
      (_, index) => `<row r="${index + 2}"><c><v>1</v></c></row>`,
    );
    await pickArchive(sheetXml(TITLE_ROW + rows.join("")));
    await screen.findByText(
      "The sheet is too large to import (more than 500,000 rows).",
    );
    expect(screen.queryByText("Column Mapping")).toBeNull();
  });

  it("says of a sheet without headers that it holds no column names, and offers no mapping", async () => {
    await seed();
    await app.render("/settings");
    await user.click(await screen.findByRole("tab", { name: "Import" }));
    await choose("Account", "Cash (EUR)");
    await user.upload(
      screen.getByLabelText("Select an xlsx file"),
      await workbookFile([HEADER]),
    );
    await waitFor(() =>
      expect(combobox("Sheet")).toHaveProperty("disabled", false),
    );
    await choose("Sheet", "Empty");
    expect(combobox("Sheet").textContent).toBe("Empty");
    await screen.findByText("The sheet's first row holds no column names.");
    expect(screen.queryByText("Column Mapping")).toBeNull();
  });
});
