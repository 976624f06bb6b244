import assert from "node:assert/strict";
import { join } from "node:path";
import { test } from "../support/harness.mjs";
import {
  downloadedFiles,
  downloads,
  insertAccount,
  insertTransaction,
  localDay,
  readWorkbook,
  serialOf,
  sql,
} from "../support/records.mjs";
import { press, startAtStartPage, waitForText, xpath } from "../support/window-ui.mjs";

const tab = (text) => `//*[@role="tab"][normalize-space()="${text}"]`;

/** The program in a world of its own whose clock runs in `timeZone`, on the settings page. */

async function exportFromSettings(page) {
  await page.open("/settings");
  await press(page, tab("Export"));
  await press(page, xpath.button("Export Data"));
}

const ORDINAL = { one: "st", two: "nd", few: "rd", other: "th" };

/** The names an export started between two moments of the page's clock may have. */
async function possibleNames(page, run) {
  const moment = () =>
    page.run(() => {
      const now = new Date();
      return [
        now.toLocaleString("en-US", { month: "long" }),
        now.getDate(),
        now.getFullYear(),
        now.getHours(),
        now.getMinutes(),
      ];
    });
  const before = await moment();
  await run();
  const after = await moment();
  const rules = new Intl.PluralRules("en-US", { type: "ordinal" });
  return [before, after].map(([month, day, year, hours, minutes]) => {
    const time = `${String(hours).padStart(2, "0")}.${String(minutes).padStart(2, "0")}`;
    return `Pirm export ${month} ${day}${ORDINAL[rules.select(day)]}, ${year} ${time}.xlsx`;
  });
}

test("an export without accounts says so and writes nothing", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await exportFromSettings(page);
  await waitForText(page, "No accounts found. No data to export.");
  assert.deepEqual(downloadedFiles(world), []);
});

// The stored day is the local midnight; its serial follows the UTC instant: 15 March 2024 is
// 22:00 UTC the day before two hours east of UTC, and 05:00 UTC five hours west of it.
const zones = [
  { timeZone: "Etc/GMT-2", march15: 45365 + 22 / 24 },
  { timeZone: "Etc/GMT+5", march15: 45366 + 5 / 24 },
];

for (const { timeZone, march15 } of zones) {
  test(`an export of two accounts in ${timeZone} writes one workbook into Downloads`, async (t) => {
    const { world, page } = await startAtStartPage(t, timeZone);
    await insertAccount(page, "cashaccount0000000000001", "Cash", "EUR");
    await insertAccount(page, "savingsaccount0000000002", "Savings 2024/25", "USD");
    await sql(page, "insert into categories (id, name, account_id) values (?, ?, ?)", [
      "food",
      "Food",
      "cashaccount0000000000001",
    ]);
    await sql(page, "insert into sub_categories (id, name, category_id, account_id) values (?, ?, ?, ?)", [
      "bakery",
      "Bakery",
      "food",
      "cashaccount0000000000001",
    ]);
    const day15 = await localDay(page, 2024, 3, 15);
    const day16 = await localDay(page, 2024, 3, 16);
    const cash = { account_id: "cashaccount0000000000001" };
    // Stored out of ledger order.
    await insertTransaction(page, {
      ...cash,
      id: "t3",
      title: "Rent",
      date: day16,
      order: 0,
      amount: -500,
      balance: 700,
      category_id: "food",
    });
    await insertTransaction(page, {
      ...cash,
      id: "t2",
      title: "Loan",
      date: day15,
      order: 1,
      amount: 200,
      balance: 1200,
      is_temporary: 1,
    });
    await insertTransaction(page, {
      ...cash,
      id: "t1",
      title: "Salary",
      description: "March",
      payee: "Employer",
      date: day15,
      order: 0,
      amount: 1000,
      balance: 1000,
      category_id: "food",
      sub_category_id: "bakery",
    });

    const names = await possibleNames(page, async () => {
      await exportFromSettings(page);
      await waitForText(page, "Data has been exported to the download folder successfully.");
    });
    const files = downloadedFiles(world);
    assert.equal(files.length, 1);
    assert.ok(names.includes(files[0]), `${files[0]} is one of ${names.join(" / ")}`);

    const workbook = await readWorkbook(join(downloads(world), files[0]));
    assert.deepEqual(
      workbook.worksheets.map((sheet) => sheet.name),
      ["Cash (EUR)", "Savings 2024_25 (USD)"],
    );
    const [sheet, empty] = workbook.worksheets;
    const values = (sheet, row) => Array.from({ length: 10 }, (_, i) => sheet.getRow(row).getCell(i + 1).value);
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
    assert.deepEqual(values(sheet, 1), header);
    assert.deepEqual(values(empty, 1), header);
    assert.equal(empty.rowCount, 1);
    assert.equal(sheet.rowCount, 4);

    const rows = [2, 3, 4].map((row) => values(sheet, row));
    const withoutDates = rows.map(([no, , ...rest]) => [no, ...rest]);
    assert.deepEqual(withoutDates, [
      [1, "Salary", "March", "Employer", "Food", "Bakery", 1000, 1000, "No"],
      [2, "Loan", null, null, null, null, 200, 1200, "Yes"],
      [3, "Rent", null, null, "Food", null, -500, 700, "No"],
    ]);
    const serials = rows.map(([, date]) => serialOf(date));
    [march15, march15, march15 + 1].forEach((expected, i) =>
      assert.ok(Math.abs(serials[i] - expected) < 1e-9, `row ${i + 2}: ${serials[i]}`),
    );
    assert.equal(sheet.getCell("B2").numFmt, "mm-dd-yy");
  });
}
