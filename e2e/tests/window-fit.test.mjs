// The pages and dialogs that hold selects and pop-overs, at the window's two sizes: the document
// never grows past the window (it would get scroll bars of its own, and the sidebar would scroll
// out of view), and an open list stays inside the window.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { test, waitFor } from "../support/harness.mjs";
import { openDashboard, openNewWidget, seedDashboardAccount } from "../support/dashboard-ui.mjs";
import { choose, chooseFile, openImport, pressInView, writeSheet } from "../support/import-ui.mjs";
import { dialogGone, openTransactions } from "../support/transactions-ui.mjs";
import { find, openCreation, press, settled, startAtStartPage, type, waitForText, xpath } from "../support/window-ui.mjs";

const LIMIT = 15_000;
const ACCOUNT = "fitaccount00000000000001";
const SMALL = [800, 600];
const SIZES = [SMALL, [1280, 800]];

async function resize(page, [width, height]) {
  await page.driver.manage().window().setRect({ width, height });
  await waitFor(
    () => page.run((w, h) => innerWidth === w && innerHeight === h, width, height),
    LIMIT,
    `the window at ${width}x${height}`,
  );
}

/** The window's inner size beside the scroll sizes of the document and of its body. */
const extents = (page) =>
  page.run(() => ({
    window: [innerWidth, innerHeight],
    document: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
    body: [document.body.scrollWidth, document.body.scrollHeight],
  }));

/** At each size, what is shown takes no more room than the window gives. */
async function fitsAtBothSizes(page, view) {
  for (const size of SIZES) {
    await resize(page, size);
    assert.deepEqual(await extents(page), { window: size, document: size, body: size }, `${view} at ${size.join("x")}`);
  }
}

/** The box of the element at `path` as [left, top, right, bottom], and whether a press at its centre reaches it. */
function placeOf(page, path) {
  return page.run((path) => {
    const element = document.evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
    const box = element.getBoundingClientRect();
    const hit = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
    return { box: [box.left, box.top, box.right, box.bottom].map(Math.round), reached: element.contains(hit) };
  }, path);
}

/** The place of the element at `path` once its opening animation has ended. */
async function settledPlaceOf(page, path) {
  await find(page, path);
  await settled(page);
  return placeOf(page, path);
}

const popover = '//*[@data-slot="popover-content"]';

function assertInWindow({ box: [left, top, right, bottom], reached }, [width, height], what) {
  assert.ok(left >= 0 && top >= 0 && right <= width && bottom <= height, `${what} at ${[left, top, right, bottom]}`);
  assert.ok(reached, `${what} takes a press at its centre`);
}

async function closeDialog(page) {
  await type(page, xpath.dialog, Key.ESCAPE);
  await dialogGone(page);
}

test("pages and dialogs with selects keep to the window, and an open list stays inside it", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await seedDashboardAccount(page, ACCOUNT);
  const folder = join(world.root, "files");
  mkdirSync(folder);
  const sheet = await writeSheet(folder, "sheet.xlsx", [["Title", "Date", "Amount"], ["Bread", "2024-03-15", -2]]);

  await openImport(page);
  await choose(page, "Account", "Wallet (USD)");
  await chooseFile(page, sheet);
  await choose(page, "Sheet", "Data");
  await waitForText(page, "Column Mapping");
  await fitsAtBothSizes(page, "the import tab's mapping");
  const confirm = `//form//button[normalize-space()="Confirm"]`;
  await pressInView(page, confirm);
  await waitForText(page, "Amount column is required");
  await fitsAtBothSizes(page, "the mapping's messages");
  for (const size of SIZES) {
    await resize(page, size);
    await page.run(
      (path) =>
        document
          .evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)
          .singleNodeValue.scrollIntoView({ block: "end" }),
      confirm,
    );
    assertInWindow(await placeOf(page, confirm), size, `Confirm at ${size.join("x")}`);
  }

  await openTransactions(page, ACCOUNT);
  await press(page, '//button[starts-with(normalize-space(), "Filter")]');
  await find(page, '//*[@role="dialog"]//h2[normalize-space()="Filter Transactions"]');
  await fitsAtBothSizes(page, "the transaction filter");
  await resize(page, SMALL);
  await press(page, '//*[@role="dialog"]//label[normalize-space()="Start Date"]/following::button[1]');
  assertInWindow(await settledPlaceOf(page, popover), SMALL, "the filter's calendar");
  await type(page, popover, Key.ESCAPE);
  await waitFor(() => page.run(() => document.querySelector('[data-slot="popover-content"]') === null), LIMIT, "the calendar to close");
  await closeDialog(page);

  await openDashboard(page, ACCOUNT);
  await openNewWidget(page);
  await fitsAtBothSizes(page, "the widget editor");
  await closeDialog(page);

  await openCreation(page, "Wallet (USD)");
  await fitsAtBothSizes(page, "the account dialog");
  await resize(page, SMALL);
  await press(page, xpath.combobox);
  const search = xpath.input("Search currency...");
  await find(page, search);
  assertInWindow(await settledPlaceOf(page, popover), SMALL, "the currency list");
  assertInWindow(await placeOf(page, search), SMALL, "the currency search");
  assert.deepEqual(await extents(page), { window: SMALL, document: SMALL, body: SMALL }, "with the currency list open");
});
