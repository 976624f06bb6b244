// The settings page's import tab, driven as a user drives it: the selects by their labels, the
// file input by the path of a file on disk, the review dialog by its texts.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import ExcelJS from "exceljs";
import { waitFor, withTimeout } from "./harness.mjs";
import { find, pickOption, press, waitForText } from "./window-ui.mjs";

const LIMIT = 15_000;

/** The select whose label reads `label` (a required field's label ends in its asterisk). */
export const selectLabelled = (label) =>
  `//label[normalize-space()="${label}" or normalize-space()="${label}*"]/following::button[@role="combobox"][1]`;

export async function openImport(page) {
  await page.open("/settings");
  await press(page, `//*[@role="tab"][normalize-space()="Import"]`);
  await waitForText(page, "Select an account");
}

/** Brings the element into the window (the mapping form reaches below it), then presses it. */
export async function pressInView(page, path) {
  await find(page, path);
  // Found again in the page: the form may have drawn it anew since.
  await page.run(
    (path) =>
      document
        .evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)
        .singleNodeValue?.scrollIntoView({ block: "center" }),
    path,
  );
  await press(page, path);
}

/** Chooses an option of a select once the select takes a press (the sheet select waits for its workbook). */
export async function choose(page, label, option) {
  await pressInView(page, `${selectLabelled(label)}[not(@disabled)]`);
  await pickOption(page, option);
}

/** Hands the file at `path` to the tab's file input, as the file chooser would. */
export async function chooseFile(page, path) {
  const input = await page.driver.findElement(By.css('input[type="file"]'));
  await withTimeout(input.sendKeys(path), LIMIT, `choosing ${path}`);
}

/** Maps each field (by label) to a header cell's option text. */
export async function mapColumns(page, mapping) {
  for (const [label, option] of Object.entries(mapping)) await choose(page, label, option);
}

/**
 * Presses the mapping form's "Confirm" and waits for the review. Checking every row of a large
 * sheet takes a while: give it a `limit` to match; a look the page is too busy to answer is tried
 * again.
 */
export async function openReview(page, limit = LIMIT) {
  await pressInView(page, `//form//button[normalize-space()="Confirm"]`);
  await waitFor(
    () => page.run(() => document.querySelector('[role="alertdialog"]') !== null).catch(() => false),
    limit,
    "the review",
  );
}

/** The review's list items. */
export function reviewLines(page) {
  return page.run(() => [...document.querySelectorAll('[role="alertdialog"] li')].map((item) => item.textContent));
}

export const reviewConfirm = `//*[@role="alertdialog"]//button[normalize-space()="Confirm"]`;

/** Writes a workbook with one sheet "Data" of these rows into the folder; answers its path. */
export async function writeSheet(folder, name, rows, decorate = () => {}) {
  const workbook = new ExcelJS.Workbook();
  const sheet = workbook.addWorksheet("Data");
  for (const row of rows) sheet.addRow(row);
  decorate(sheet);
  const path = join(folder, name);
  writeFileSync(path, Buffer.from(await workbook.xlsx.writeBuffer()));
  return path;
}
