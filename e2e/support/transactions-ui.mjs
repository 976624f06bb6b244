// The transactions page in the driven window: an account to work in, the table as the user reads
// it, the dialogs' fields by their labels, and the stored ledger read from the database file.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { createWorld, waitFor, withTimeout } from "./harness.mjs";
import { insertAccount, insertTransaction, localDay } from "./records.mjs";
import { find, press as pressInSight, waitForText, withElement } from "./window-ui.mjs";

const LIMIT = 15_000;

export const ACCOUNT = "transactionsaccount00001";

/** A world with the program's window at the transactions page of a new account in US dollars. */
export async function startAtTransactions(t) {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  // The home page shows once the database is open.
  await waitForText(page, "Select an account to get started");
  await insertAccount(page, ACCOUNT, "Wallet", "USD");
  await openTransactions(page);
  return { world, page };
}

/**
 * Presses the element at `path` once it has been scrolled into view, as a user scrolls the wide
 * table sideways or a tall dialog down before pressing.
 */
export async function press(page, path) {
  await withElement(page, path, (element) =>
    page.run((target) => target.scrollIntoView({ block: "center", inline: "center" }), element),
  );
  await pressInSight(page, path);
}

/** Loads the transactions page of the account afresh, as a start at that address would. */
export async function openTransactions(page, accountId = ACCOUNT) {
  await page.open(`/${accountId}/transactions`);
  await find(page, '//h1[normalize-space()="Transactions"]');
}

/** Rows of the program's database file, through the sqlite3 tool. */
export function stored(world, query) {
  const file = join(world.folders.XDG_DATA_HOME, "com.user.pirm", "app.db");
  const out = execFileSync("sqlite3", ["-readonly", "-json", file, query], { encoding: "utf8" });
  return out.trim() ? JSON.parse(out) : [];
}

/** The account's stored ledger in ascending (date, order): [title, day of month, order, balance]. */
export function storedLedger(world, accountId = ACCOUNT) {
  return stored(
    world,
    `select title, date, "order", balance from transactions where account_id = '${accountId}' order by date, "order"`,
  ).map((row) => [row.title, new Date(row.date * 1000).getDate(), row.order, row.balance]);
}

/** The table's drawn rows, top to bottom, each as its cells' texts (the actions cell left out). */
export function tableRows(page) {
  return page.run(() =>
    [...document.querySelectorAll("tbody tr[data-index]")]
      .sort((a, b) => Number(a.dataset.index) - Number(b.dataset.index))
      .map((row) => [...row.children].slice(0, -1).map((cell) => cell.innerText.trim())),
  );
}

/** Waits until the table's rows, reduced by `pick`, are `expected`. */
export async function waitForRows(page, expected, pick = (row) => row) {
  const wanted = JSON.stringify(expected);
  let seen;
  await waitFor(
    async () => {
      seen = JSON.stringify((await tableRows(page)).map(pick));
      return seen === wanted;
    },
    LIMIT,
    `the rows ${wanted} (last seen ${seen})`,
  ).catch((error) => {
    throw new Error(`${error.message}; last seen ${seen}`);
  });
}

/** The text control under the label `label` in the open dialog. */
export const fieldPath = (label) =>
  `//*[@role="dialog"]//label[normalize-space()="${label}"]/following::*[self::input or self::textarea][1]`;

/** Replaces the text of the field under `label` with `text`. */
export async function fill(page, label, text) {
  const field = await find(page, fieldPath(label));
  await withTimeout(field.sendKeys(Key.CONTROL, "a", Key.NULL, Key.BACK_SPACE), LIMIT, `emptying ${label}`);
  if (text) await withTimeout(field.sendKeys(text), LIMIT, `typing into ${label}`);
}

/** The day button of the open calendar for the day `date` of the current month. */
export async function chooseDay(page, buttonLabel, date) {
  await press(page, `//*[@role="dialog"]//label[normalize-space()="${buttonLabel}"]/following::button[1]`);
  const day = await page.run((d) => {
    const now = new Date();
    return new Date(now.getFullYear(), now.getMonth(), d).toLocaleDateString();
  }, date);
  await press(page, `//button[@data-day="${day}"]`);
  // The calendar hands the focus back to its button when its closing animation ends; keys typed
  // before then would land on that button instead of the next field.
  await waitFor(
    () => page.run(() => document.querySelector('[data-slot="popover-content"]') === null),
    LIMIT,
    "the calendar to close",
  );
}

/** Adds a transaction through "Add New" and waits for its toast. */
export async function addThroughDialog(page, { title, date, amount, payee }) {
  await press(page, '//button[normalize-space()="Add New"]');
  await find(page, '//*[@role="dialog"]//*[normalize-space()="Add Transaction"]');
  await fill(page, "Title", title);
  if (date !== undefined) await chooseDay(page, "Date", date);
  await fill(page, "Amount", String(amount));
  if (payee) await fill(page, "Payee (Optional)", payee);
  await press(page, '//*[@role="dialog"]//button[normalize-space()="Save"]');
  await waitForText(page, "Transaction has been added.");
  await waitFor(() => page.run(() => document.querySelector('[role="dialog"]') === null), LIMIT, "the dialog to close");
}

/** Whole seconds of the page's local midnight on the day `date` of the current month. */
export function daySeconds(page, date) {
  const now = new Date();
  return localDay(page, now.getFullYear(), now.getMonth() + 1, date);
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
/** The day `date` of the current month as the table writes it: 05 Mar 2025. */
export function shownDay(date) {
  const now = new Date();
  return `${String(date).padStart(2, "0")} ${MONTHS[now.getMonth()]} ${now.getFullYear()}`;
}

export const title = (row) => row[1];
export const titleAndBalance = (row) => [row[1], row[7]];

/** Seeds a ledger that keeps the rule: [title, day of the month, amount] in the order added. */
export async function seedLedger(page, entries, extra = {}) {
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
      id: `seed${String(index).padStart(20, "0")}`,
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

/** Waits until no dialog (or confirmation) is open. */
export const dialogGone = (page) =>
  waitFor(
    () => page.run(() => document.querySelector('[role="dialog"], [role="alertdialog"]') === null),
    LIMIT,
    "the dialog to close",
  );
