import assert from "node:assert/strict";
import { test } from "node:test";
import { Key } from "selenium-webdriver";
import { waitFor, withTimeout } from "../support/harness.mjs";
import {
  ACCOUNT,
  addThroughDialog,
  chooseDay,
  daySeconds,
  fieldPath,
  fill,
  openTransactions,
  press,
  startAtTransactions,
  storedLedger,
  tableRows,
  waitForRows,
} from "../support/transactions-ui.mjs";
import { insertTransaction, sql } from "../support/records.mjs";
import { find, waitForText, xpath } from "../support/window-ui.mjs";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
/** The day `date` of the current month as the table writes it: 05 Mar 2025. */
function shownDay(date) {
  const now = new Date();
  return `${String(date).padStart(2, "0")} ${MONTHS[now.getMonth()]} ${now.getFullYear()}`;
}

const title = (row) => row[1];
const titleAndBalance = (row) => [row[1], row[7]];

/** Seeds a ledger that keeps the rule: [title, day of the month, amount] in the order added. */
async function seedLedger(page, entries, extra = {}) {
  const sorted = entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => a.entry[1] - b.entry[1] || a.index - b.index);
  let balance = 0;
  const orders = new Map();
  for (const { entry, index } of sorted) {
    const [name, date, amount] = entry;
    balance += amount;
    const order = orders.get(date) ?? 0;
    orders.set(date, order + 1);
    await insertTransaction(page, {
      id: `seed${index}`.padEnd(24, "0"),
      title: name,
      date: await daySeconds(page, date),
      amount,
      balance,
      order,
      account_id: ACCOUNT,
      ...extra[name],
    });
  }
}

const dialogGone = (page) =>
  waitFor(
    () => page.run(() => document.querySelector('[role="dialog"], [role="alertdialog"]') === null),
    15_000,
    "the dialog to close",
  );

test("transactions recorded on several days are listed newest first with the running balance the ledger stores", async (t) => {
  const { world, page } = await startAtTransactions(t);
  await waitForText(page, "No transactions found.");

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

test("editing the amount and the day of a transaction moves it and reworks the balances", async (t) => {
  const { world, page } = await startAtTransactions(t);
  await seedLedger(page, [
    ["Bus", 1, -30],
    ["Pay", 2, 100],
    ["Tea", 2, 5],
    ["Rent", 3, 12],
  ]);
  await openTransactions(page);
  await waitForRows(page, ["Rent", "Tea", "Pay", "Bus"], title);

  await press(page, '//tr[td[2][normalize-space()="Pay"]]//button[@aria-label="Edit"]');
  await find(page, '//*[@role="dialog"]//*[normalize-space()="Edit Transaction"]');
  assert.equal(await (await find(page, fieldPath("Amount"))).getAttribute("value"), "100");
  await fill(page, "Amount", "50");
  await chooseDay(page, "Date", 3);
  await press(page, '//*[@role="dialog"]//button[normalize-space()="Save"]');
  await waitForText(page, "Transaction has been updated");
  await dialogGone(page);

  await waitForRows(
    page,
    [
      [shownDay(3), "Pay", "$37.00"],
      [shownDay(3), "Rent", "-$13.00"],
      [shownDay(2), "Tea", "-$25.00"],
      [shownDay(1), "Bus", "-$30.00"],
    ],
    (row) => [row[0], row[1], row[7]],
  );
  assert.deepEqual(storedLedger(world), [
    ["Bus", 1, 0, -30],
    ["Tea", 2, 0, -25],
    ["Rent", 3, 0, -13],
    ["Pay", 3, 1, 37],
  ]);
});

test("deleting a transaction in the middle of a day closes the gap after confirmation", async (t) => {
  const { world, page } = await startAtTransactions(t);
  await seedLedger(page, [
    ["Start", 1, 10],
    ["First", 2, 1],
    ["Second", 2, 2],
    ["Third", 2, 4],
    ["Later", 3, 8],
  ]);
  await openTransactions(page);
  await waitForRows(page, ["Later", "Third", "Second", "First", "Start"], title);

  const remove = '//tr[td[2][normalize-space()="Second"]]//button[@aria-label="Delete"]';
  await press(page, remove);
  await waitForText(page, "The following transaction will be deleted:");
  await press(page, '//*[@role="alertdialog"]//button[normalize-space()="Cancel"]');
  await dialogGone(page);
  assert.equal(storedLedger(world).length, 5);

  await press(page, remove);
  await press(page, '//*[@role="alertdialog"]//button[normalize-space()="Confirm"]');
  await waitForText(page, "Transaction has been deleted.");
  await dialogGone(page);
  await waitForRows(
    page,
    [
      ["Later", "$23.00"],
      ["Third", "$15.00"],
      ["First", "$11.00"],
      ["Start", "$10.00"],
    ],
    titleAndBalance,
  );
  assert.deepEqual(storedLedger(world), [
    ["Start", 1, 0, 10],
    ["First", 2, 0, 11],
    ["Third", 2, 1, 15],
    ["Later", 3, 0, 23],
  ]);
});

test("the filter narrows the list by title, days, amounts, temporary flag and categories and counts its values", async (t) => {
  const { page } = await startAtTransactions(t);
  const food = "foodcategory000000000001";
  const fruit = "fruitsubcategory00000001";
  await sql(page, "insert into categories values (?, 'Food', null, ?)", [food, ACCOUNT]);
  await sql(page, "insert into sub_categories values (?, 'Fruit', null, ?, ?)", [fruit, food, ACCOUNT]);
  await seedLedger(
    page,
    [
      ["Banana", 1, -2],
      ["Salary", 2, 1000],
      ["Bet", 3, -50],
      ["Bread", 4, -3],
    ],
    {
      Banana: { category_id: food, sub_category_id: fruit },
      Bet: { is_temporary: 1 },
      Bread: { category_id: food },
    },
  );
  await openTransactions(page);
  await waitForRows(page, ["Bread", "Bet", "Salary", "Banana"], title);
  const badge = () => page.run(() => document.querySelector('[data-slot="filter-count"]')?.textContent ?? null);
  const filter = async (steps) => {
    await press(page, '//button[starts-with(normalize-space(), "Filter")]');
    await find(page, '//*[@role="dialog"]//h2[normalize-space()="Filter Transactions"]');
    await press(page, '//*[@role="dialog"]//button[normalize-space()="Clear"]');
    await steps();
    await press(page, '//*[@role="dialog"]//button[normalize-space()="Submit"]');
    await dialogGone(page);
  };

  await filter(() => fill(page, "Title", "BA"));
  await waitForRows(page, ["Banana"], title);
  assert.equal(await badge(), "1");

  await filter(async () => {
    await chooseDay(page, "Start Date", 2);
    await chooseDay(page, "End Date", 3);
  });
  await waitForRows(page, ["Bet", "Salary"], title);
  assert.equal(await badge(), "2");

  await filter(async () => {
    await fill(page, "Max Amount", "0");
    await press(page, '//*[@role="dialog"]//label[normalize-space()="Temporary Transaction"]/following::button[1]');
    await press(page, xpath.option("No"));
  });
  await waitForRows(page, ["Bread", "Banana"], title);
  assert.equal(await badge(), "2");

  await filter(async () => {
    await press(page, '//*[@role="dialog"]//button[normalize-space()="Select a category"]');
    await press(page, xpath.menuItem("FFood"));
    await press(page, '//*[@role="menuitemcheckbox"][normalize-space()="FFruit"]');
  });
  await waitForRows(page, ["Banana"], title);
  assert.equal(await badge(), "1");

  await filter(async () => {});
  await waitForRows(page, ["Bread", "Bet", "Salary", "Banana"], title);
  assert.equal(await badge(), null);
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

test("Recompute Balance rewrites every balance and says how many rows are listed", async (t) => {
  const { world, page } = await startAtTransactions(t);
  await seedLedger(page, [
    ["One", 1, 3],
    ["Two", 2, 4],
    ["Three", 2, 0.5],
  ]);
  await sql(page, 'update transactions set balance = 99, "order" = "order" + 5');
  await openTransactions(page);
  await waitForRows(
    page,
    [
      ["Three", "$99.00"],
      ["Two", "$99.00"],
      ["One", "$99.00"],
    ],
    titleAndBalance,
  );

  const button = await find(page, xpath.button("Recompute Balance"));
  await withTimeout(page.driver.actions().move({ origin: button }).perform(), 15_000, "pointing at the button");
  await waitForText(page, "3 record(s)");
  await press(page, xpath.button("Recompute Balance"));
  await waitForText(page, "Balance has been recomputed.");
  await waitForRows(
    page,
    [
      ["Three", "$7.50"],
      ["Two", "$7.00"],
      ["One", "$3.00"],
    ],
    titleAndBalance,
  );
  assert.deepEqual(storedLedger(world), [
    ["One", 1, 0, 3],
    ["Two", 2, 0, 7],
    ["Three", 2, 1, 7.5],
  ]);
});

test("the page says when it cannot show the transactions, and a failing recompute says so too", async (t) => {
  const { page } = await startAtTransactions(t);
  await seedLedger(page, [["Kept", 1, 1]]);

  await openTransactions(page, "nosuchaccount");
  await waitForText(page, "Unable to retrieve transactions.");
  await waitForText(page, "An error occurred.");

  await openTransactions(page);
  await waitForRows(page, ["Kept"], title);
  await sql(page, "alter table transactions rename to kept_transactions");
  await press(page, xpath.button("Recompute Balance"));
  await waitForText(page, "An error occurred while trying to recompute balance.");
  assert.deepEqual((await tableRows(page)).map(title), ["Kept"]);

  // The list's read fails, and fails again on each of its three further tries.
  await openTransactions(page);
  await waitFor(
    () => page.run(() => document.body.innerText.includes("Unable to retrieve transactions.")),
    30_000,
    "the alert after the retries",
  );
});
