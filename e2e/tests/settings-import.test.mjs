import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test, waitFor } from "../support/harness.mjs";
import { deflatedSpacesSheet, writeHostileWorkbook } from "../support/hostile-workbook.mjs";
import {
  choose,
  chooseFile,
  mapColumns,
  openImport,
  openReview,
  pressInView,
  reviewConfirm,
  reviewLines,
  selectLabelled,
  writeSheet,
} from "../support/import-ui.mjs";
import {
  downloadedFiles,
  downloads,
  insertAccount,
  insertTransaction,
  localDay,
  select,
  sql,
} from "../support/records.mjs";
import { find, press, startAtStartPage, waitForText, xpath } from "../support/window-ui.mjs";

const CASH = "cashaccount0000000000001";
const BANK = "bankaccount0000000000002";


/** Both accounts' transactions as the database holds them, identifiers left out. */
const ledger = (page) =>
  select(
    page,
    `select t.account_id, t.title, t.description, t.payee, t.date, t."order", t.amount, t.balance, t.is_temporary,
       c.name as category, s.name as subcategory
     from transactions t left join categories c on c.id = t.category_id left join sub_categories s on s.id = t.sub_category_id
     order by t.account_id, t.date, t."order"`,
  );

const everything = async (page) => ({
  transactions: await select(page, "select * from transactions order by id"),
  categories: await select(page, "select * from categories order by id"),
  subCategories: await select(page, "select * from sub_categories order by id"),
});

async function seedLedger(page) {
  await insertAccount(page, CASH, "Cash", "EUR");
  await insertAccount(page, BANK, "Bank", "EUR");
  await sql(page, "insert into categories (id, name, account_id) values ('food', 'Food', ?)", [CASH]);
  await sql(page, "insert into sub_categories (id, name, category_id, account_id) values ('bakery', 'Bakery', 'food', ?)", [
    CASH,
  ]);
  const day15 = await localDay(page, 2024, 3, 15);
  const day16 = await localDay(page, 2024, 3, 16);
  const day1 = await localDay(page, 1999, 12, 31);
  // The bank's transaction comes first on the 15th; the cash account's follow it there.
  await insertTransaction(page, { id: "b1", account_id: BANK, title: "Fee", date: day15, order: 0, amount: -1, balance: -1 });
  const cash = { account_id: CASH };
  await insertTransaction(page, { ...cash, id: "t0", title: "Party", date: day1, order: 0, amount: -40.25, balance: -40.25, is_temporary: 1 });
  await insertTransaction(page, {
    ...cash, id: "t1", title: "Salary", description: "March\r\nrent _x000D_\u001b", payee: "Employer", date: day15, order: 1,
    amount: 1000, balance: 959.75, category_id: "food", sub_category_id: "bakery",
  });
  await insertTransaction(page, { ...cash, id: "t2", title: "Loan", date: day15, order: 2, amount: 0.1, balance: 959.85 });
  await insertTransaction(page, { ...cash, id: "t3", title: "Rent", date: day16, order: 0, amount: -500, balance: 459.85, category_id: "food" });
}

const EXPORT_MAPPING = {
  Title: "Title (C1)",
  Date: "Date (B1)",
  Amount: "Amount (H1)",
  Description: "Description (D1)",
  Payee: "Payee (E1)",
  Category: "Category (F1)",
  Subcategory: "Subcategory (G1)",
  "Temporary Transaction": "Temporary (J1)",
};

for (const timeZone of ["Etc/GMT-2", "Etc/GMT+5"]) {
  test(`the workbook the export writes imports back to the same transactions in ${timeZone}`, async (t) => {
    const { world, page } = await startAtStartPage(t, timeZone);
    await seedLedger(page);
    const before = await ledger(page);

    await page.open("/settings");
    await press(page, `//*[@role="tab"][normalize-space()="Export"]`);
    await press(page, xpath.button("Export Data"));
    await waitForText(page, "Data has been exported to the download folder successfully.");
    const [file] = downloadedFiles(world);

    await openImport(page);
    await choose(page, "Account", "Cash (EUR)");
    await chooseFile(page, join(downloads(world), file));
    await choose(page, "Sheet", "Cash (EUR)");
    await waitForText(page, "Column Mapping");
    await mapColumns(page, EXPORT_MAPPING);
    await openReview(page);
    assert.deepEqual(await reviewLines(page), ["Rows Detected: 5", "Valid Records: 4"]);
    await press(page, reviewConfirm);
    await waitForText(page, "Data has been imported successfully.");

    assert.deepEqual(await ledger(page), before);
    const ids = await select(page, "select id from transactions where account_id = ? order by id", [CASH]);
    assert.ok(ids.every(({ id }) => !["t0", "t1", "t2", "t3"].includes(id)), "every row was replaced");
    // Back to the first look.
    await find(page, `//button[@role="combobox"][normalize-space()="Select an account"]`);
    assert.equal(await page.run(() => document.querySelector('input[type="file"]')), null);
  });
}

test("rows whose values are formulas' results, rich text or links import with those values", async (t) => {
  const { world, page } = await startAtStartPage(t, "UTC");
  await insertAccount(page, CASH, "Cash", "EUR");
  const folder = join(world.root, "files");
  mkdirSync(folder);
  const march15 = new Date(Date.UTC(2024, 2, 15));
  const file = await writeSheet(
    folder,
    "formulas.xlsx",
    [
      ["Title", "Date", "Amount"],
      [{ richText: [{ text: "Bre" }, { font: { bold: true }, text: "ad" }] }, march15, -2],
      ["Milk", march15, { formula: "1+1", result: 2 }],
      ["Rent", { formula: "DATE(2024,3,16)", result: new Date(Date.UTC(2024, 2, 16)) }, -700],
      [{ text: "Shop", hyperlink: "https://example.com" }, march15, -5],
      [{ formula: "UPPER(\"tea\")", result: "TEA" }, march15, -1],
      // Without a result, or with an error, a formula is still no amount.
      ["Uncached", march15, { formula: "1+1" }],
      ["Error", march15, { formula: "1/0", result: { error: "#DIV/0!" } }],
    ],
    (sheet) => (sheet.getColumn(2).numFmt = "yyyy-mm-dd"),
  );

  await openImport(page);
  await choose(page, "Account", "Cash (EUR)");
  await chooseFile(page, file);
  await choose(page, "Sheet", "Data");
  await mapColumns(page, { Title: "Title (A1)", Date: "Date (B1)", Amount: "Amount (C1)" });
  await openReview(page);
  assert.deepEqual(await reviewLines(page), ["Rows Detected: 8", "Valid Records: 5"]);
  await press(page, reviewConfirm);
  await waitForText(page, "Data has been imported successfully.");

  const day = (d) => Date.UTC(2024, 2, d) / 1000;
  assert.deepEqual(await select(page, 'select title, date, amount from transactions order by date, "order"'), [
    { title: "Bread", date: day(15), amount: -2 },
    { title: "Milk", date: day(15), amount: 2 },
    { title: "Shop", date: day(15), amount: -5 },
    { title: "TEA", date: day(15), amount: -1 },
    { title: "Rent", date: day(16), amount: -700 },
  ]);
});

/** Workbooks that other programs wrote, kept beside the reader's tests. */
const REAL_WORKBOOKS = join(import.meta.dirname, "../../frontend/spreadsheet/workbook-reader/testing/real-workbooks");

test("workbooks that other programs wrote import their texts as written, however far their empty rows reach", async (t) => {
  const { page } = await startAtStartPage(t, "UTC");
  await insertAccount(page, CASH, "Cash", "EUR");
  const day = (d) => Date.UTC(2024, 0, d) / 1000;
  const statement = (title, descriptions) =>
    [title, "Coffee", "Groceries", "Rent", "Interest"].map((each, index) => ({
      title: each,
      description: descriptions[index],
      date: day(5 + index),
    }));
  for (const [file, sheet, rows, expected] of [
    // Excel's escapes, and an empty last row at the format's last row.
    ["xlsxwriter-escapes.xlsx", "Sheet1", 1_048_576, statement("Refund\r\nref 123", ["Salary _x000D_ January", "a\u001bb", "Market", "Flat", "Bank"])],
    // Its parts stored under names in another letter case.
    ["case-parts.xlsx", "Sheet1", 1_048_576, statement("Refund\r\nref 123", ["Salary _x000D_ January", "a\u001bb", "Market", "Flat", "Bank"])],
    // A styled row of 16,384 empty cells at the last row; a line break as it stands in the file.
    ["gnumeric-styled-rows.xlsx", "Statement", 1_048_576, statement("Refund\nref 123", ["Salary \r January", "ab", "Market", "Flat", "Bank"])],
    ["xlsxwriter-far-merge.xlsx", "Sheet1", 1_048_576, statement("Refund\r\nref 123", Array.from({ length: 5 }, () => "note"))],
  ]) {
    await openImport(page);
    await choose(page, "Account", "Cash (EUR)");
    await chooseFile(page, join(REAL_WORKBOOKS, file));
    await choose(page, "Sheet", sheet);
    await mapColumns(page, { Title: "Title (A1)", Date: "Date (B1)", Amount: "Amount (C1)", Description: "Description (D1)" });
    await openReview(page);
    assert.deepEqual(await reviewLines(page), [`Rows Detected: ${rows}`, "Valid Records: 5"], file);
    await press(page, reviewConfirm);
    await waitForText(page, "Data has been imported successfully.");
    assert.deepEqual(await select(page, 'select title, description, date from transactions order by date, "order"'), expected, file);
  }
});

const TOO_LARGE = "The file is too large to import (a part of it unpacks to more than 500 MB).";

/** From now on, counts in the page the frames drawn while the loader beside the sheet select turns. */
const countFramesWhileReading = (page) =>
  page.run(() => {
    window.framesWhileReading = 0;
    const frame = () => {
      if (document.querySelector('[aria-label="Reading the workbook"]')) window.framesWhileReading += 1;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });

test("a workbook whose sheet unpacks to 1.5 GiB is refused at once, and the page keeps drawing while it reads", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await insertAccount(page, CASH, "Cash", "EUR");
  const folder = join(world.root, "files");
  mkdirSync(folder);
  const sheet = await deflatedSpacesSheet(1.5 * 2 ** 30);
  const lying = join(folder, "lying.xlsx");
  const honest = join(folder, "honest.xlsx");
  // The sheet's entry says it unpacks to 4 kB: it is refused only once it unpacks past the bound.
  writeHostileWorkbook(lying, sheet, 4096);
  writeHostileWorkbook(honest, sheet);

  await openImport(page);
  await choose(page, "Account", "Cash (EUR)");
  await countFramesWhileReading(page);
  await chooseFile(page, lying);
  await choose(page, "Sheet", "Data");
  await waitForText(page, TOO_LARGE);
  const frames = await page.run(() => window.framesWhileReading);
  assert.ok(frames >= 3, `the page drew ${frames} frames while it read the sheet`);

  // Its entry says how large it is: refused as soon as the sheet is chosen again.
  const good = await writeSheet(folder, "good.xlsx", [["Title", "Date", "Amount"], ["Bread", "2024-03-15", -2]]);
  await chooseFile(page, good);
  await waitForText(page, "Column Mapping");
  await chooseFile(page, honest);
  await waitForText(page, TOO_LARGE);
  assert.equal(await page.run(() => document.body.innerText.includes("Column Mapping")), false);
});

test("a picked named pipe or link to /dev/zero is said at once to be unreadable", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await insertAccount(page, CASH, "Cash", "EUR");
  const folder = join(world.root, "files");
  mkdirSync(folder);
  const good = await writeSheet(folder, "good.xlsx", [["Title", "Date", "Amount"], ["Bread", "2024-03-15", -2]]);
  const pipe = join(folder, "pipe.xlsx");
  execFileSync("mkfifo", [pipe]);
  const zero = join(folder, "zero.xlsx");
  symlinkSync("/dev/zero", zero);

  await openImport(page);
  await choose(page, "Account", "Cash (EUR)");
  for (const special of [pipe, zero]) {
    // A readable file in between takes the earlier file's message away.
    await chooseFile(page, good);
    await find(page, `${selectLabelled("Sheet")}[not(@disabled)]`);
    await chooseFile(page, special);
    await find(page, `//p[normalize-space()="The file could not be read."]`);
  }
});

test("malformed files give a message or a toast and change nothing", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await seedLedger(page);
  const before = await everything(page);
  const folder = join(world.root, "files");
  mkdirSync(folder);
  const good = await writeSheet(folder, "good.xlsx", [["Title", "Date", "Amount"], ["Bread", "2024-03-15", -2]]);
  const bytes = readFileSync(good);
  const broken = {
    "truncated.xlsx": bytes.subarray(0, Math.floor(bytes.length / 2)),
    "text.xlsx": Buffer.from("Title;Date;Amount\nBread;2024-03-15;-2\n"),
    "empty.xlsx": Buffer.alloc(0),
  };

  await openImport(page);
  await choose(page, "Account", "Cash (EUR)");
  for (const [name, content] of Object.entries(broken)) {
    writeFileSync(join(folder, name), content);
    // A readable file in between takes the earlier file's message away.
    await chooseFile(page, good);
    await find(page, `${selectLabelled("Sheet")}[not(@disabled)]`);
    await chooseFile(page, join(folder, name));
    await find(page, `//p[normalize-space()="The file could not be read as an xlsx workbook."]`);
    assert.equal(await page.run(() => document.querySelectorAll("label").length), 2, `${name}: no sheet select`);
  }

  // The sheet stays chosen when another file is chosen; the new file's headers reset the mapping.
  await chooseFile(page, good);
  await choose(page, "Sheet", "Data");
  await mapColumns(page, { Title: "Title (A1)" });
  const rows = [["Title", "Date", "Amount"]];
  for (let i = 0; i < 100_000; i++) rows.push([`Row ${i}`, "2024-03-15", i]);
  const large = await writeSheet(folder, "large.xlsx", rows);
  await chooseFile(page, large);
  await waitFor(
    () =>
      page.run(
        () =>
          document.body.innerText.includes("Column Mapping") &&
          !document.querySelector('[aria-label="Reading the workbook"]'),
      ),
    60_000,
    "the large sheet",
  );
  assert.equal(await page.run((path) => document.evaluate(path, document, null, XPathResult.STRING_TYPE, null).stringValue.trim(), selectLabelled("Title")), "Select a column");
  await mapColumns(page, { Title: "Title (A1)", Date: "Date (B1)", Amount: "Amount (C1)" });
  await openReview(page, 60_000);
  assert.deepEqual(await reviewLines(page), ["Rows Detected: 100001", "Valid Records: 100000"]);
  await press(page, `//*[@role="alertdialog"]//button[normalize-space()="Cancel"]`);
  await waitForText(page, "Column Mapping");

  assert.deepEqual(await everything(page), before);
});
