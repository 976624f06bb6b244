import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { test, withTimeout } from "../support/harness.mjs";
import {
  addThroughDialog,
  dialogGone,
  fill,
  openTransactions,
  press,
  seedLedger,
  shownDay,
  startAtTransactions,
  storedLedger,
  title,
  waitForRows,
} from "../support/transactions-ui.mjs";
import { find, waitForText } from "../support/window-ui.mjs";

/**
 * Where the text of an empty list lies in the part of the table's scroll area in view (its
 * scroll bar left out): [left gap, right gap, top inside, bottom inside], in pixels.
 */
function emptyTextPlacement(page) {
  return page.run(() => {
    const scroller = document.querySelector('[data-slot="transactions-scroller"]');
    const walker = document.createTreeWalker(scroller, NodeFilter.SHOW_TEXT);
    let node;
    while ((node = walker.nextNode()) && node.textContent.trim() !== "No transactions found.");
    const range = document.createRange();
    range.selectNodeContents(node);
    const text = range.getBoundingClientRect();
    const box = scroller.getBoundingClientRect();
    const left = box.left + scroller.clientLeft;
    const top = box.top + scroller.clientTop;
    return [
      Math.round(text.left - left),
      Math.round(left + scroller.clientWidth - text.right),
      text.top >= top,
      text.bottom <= top + scroller.clientHeight,
    ];
  });
}

/** The colours in which the dialog's Title and Amount fields draw their text. */
function fieldColours(page) {
  return page.run(() =>
    ["Title", "Amount"].map((label) => {
      const field = document.evaluate(
        `//*[@role="dialog"]//label[normalize-space()="${label}"]/following::input[1]`,
        document,
        null,
        XPathResult.FIRST_ORDERED_NODE_TYPE,
        null,
      ).singleNodeValue;
      return getComputedStyle(field).color;
    }),
  );
}

test("transactions recorded on several days are listed newest first with the running balance the ledger stores", async (t) => {
  const { world, page } = await startAtTransactions(t);
  await waitForText(page, "No transactions found.");
  // The table is wider than the window: the text stands in the middle of the part in view.
  const [leftGap, rightGap, ...inside] = await emptyTextPlacement(page);
  assert.ok(leftGap > 0 && rightGap > 0, `the text lies in view (gaps ${leftGap}, ${rightGap})`);
  assert.ok(Math.abs(leftGap - rightGap) <= 2, `the text is centred (gaps ${leftGap}, ${rightGap})`);
  assert.deepEqual(inside, [true, true]);

  // A typed title draws as the other fields do, in both themes.
  await press(page, '//button[normalize-space()="Add New"]');
  await fill(page, "Title", "Salary");
  await fill(page, "Amount", "100");
  for (const theme of ["light", "dark"]) {
    await page.run((name) => document.documentElement.classList.replace(name === "dark" ? "light" : "dark", name), theme);
    const [titleColour, amountColour] = await fieldColours(page);
    assert.equal(titleColour, amountColour, `the title's colour in the ${theme} theme`);
  }
  await press(page, '//*[@role="dialog"]//button[normalize-space()="Cancel"]');
  await dialogGone(page);

  await addThroughDialog(page, { title: "Salary", date: 2, amount: 100, payee: "Work" });
  await addThroughDialog(page, { title: "Coffee", date: 1, amount: -30.25 });
  await addThroughDialog(page, { title: "Lunch", date: 2, amount: 5 });
  await addThroughDialog(page, { title: "Refund", date: 3, amount: 0 });

  await waitForRows(page, [
    [shownDay(3), "Refund", "--", "--", "--", "", "$0.00", "$74.75"],
    [shownDay(2), "Lunch", "--", "--", "--", "", "$5.00", "$74.75"],
    [shownDay(2), "Salary", "--", "--", "Work", "", "$100.00", "$69.75"],
    [shownDay(1), "Coffee", "--", "--", "--", "", "-$30.25", "-$30.25"],
  ]);
  assert.deepEqual(storedLedger(world), [
    ["Coffee", 1, 0, -30.25],
    ["Salary", 2, 0, 69.75],
    ["Lunch", 2, 1, 74.75],
    ["Refund", 3, 0, 74.75],
  ]);
  // Amounts above zero are green, below zero in the destructive colour, zero and balances plain.
  const colours = await page.run(() =>
    [...document.querySelectorAll("tbody tr[data-index]")].map((row) =>
      [6, 7].map((cell) => getComputedStyle(row.children[cell].querySelector("span")).color),
    ),
  );
  const plain = colours[0][0];
  assert.deepEqual(
    colours.map(([amount, balance]) => [amount === plain, balance === plain]),
    [
      [true, true],
      [false, true],
      [false, true],
      [false, true],
    ],
  );
  assert.notEqual(colours[1][0], colours[3][0]);
});

test("a header click sorts the loaded rows, and a Shift click adds a further column", async (t) => {
  const { page } = await startAtTransactions(t);
  await seedLedger(page, [
    ["b", 1, 7],
    ["A", 2, 5],
    ["c", 3, -1],
    ["B", 4, 5],
  ]);
  await openTransactions(page);
  await waitForRows(page, ["B", "c", "A", "b"], title);
  const header = (name) => `//th//button[normalize-space()="${name}"]`;

  await press(page, header("Amount"));
  await waitForRows(page, ["b", "B", "A", "c"], title);
  const titleHeader = await find(page, header("Title"));
  await page.run((target) => target.scrollIntoView({ inline: "center" }), titleHeader);
  const shiftClick = page.driver.actions().keyDown(Key.SHIFT).click(titleHeader).keyUp(Key.SHIFT);
  await withTimeout(shiftClick.perform(), 15_000, "a Shift click on Title");
  await waitForRows(page, ["b", "A", "B", "c"], title);
  assert.deepEqual(
    await page.run(() =>
      [...document.querySelectorAll("th[aria-sort]")].map((th) => [th.innerText.trim(), th.getAttribute("aria-sort")]),
    ),
    [
      ["Title", "ascending"],
      ["Amount", "descending"],
    ],
  );

  // A plain click replaces the sort: the amount's order is gone.
  await press(page, header("Title"));
  await waitForRows(page, ["c", "B", "b", "A"], title);
});

test("rows drawn in part are of one height, scrolled or not: only the list's own last row has no border", async (t) => {
  const { page } = await startAtTransactions(t);
  await seedLedger(
    page,
    Array.from({ length: 40 }, (_, i) => [`Row ${i}`, 1 + (i % 5), 1]),
  );
  await openTransactions(page);
  await find(page, '//tbody//tr[@data-index="0"]');
  const drawn = () =>
    page.run(() =>
      [...document.querySelectorAll("tbody tr[data-index]")].map((row) => [
        Number(row.dataset.index),
        row.getBoundingClientRect().height,
        getComputedStyle(row).borderBottomWidth,
      ]),
    );
  const atTop = await drawn();
  assert.ok(atTop.length < 40, `only part of the list is drawn (${atTop.length} rows)`);
  assert.deepEqual(new Set(atTop.map(([, height, border]) => `${height} ${border}`)), new Set([`${atTop[0][1]} 1px`]));

  await page.run(() => {
    const scroller = document.querySelector('[data-slot="transactions-scroller"]');
    scroller.scrollTop = scroller.scrollHeight;
  });
  await find(page, '//tbody//tr[@data-index="39"]');
  const atEnd = await drawn();
  for (const [index, height, border] of atEnd) {
    if (index === 39) assert.deepEqual([height, border], [atTop[0][1] - 1, "0px"]);
    else assert.deepEqual([height, border], [atTop[0][1], "1px"], `row ${index}`);
  }
});
