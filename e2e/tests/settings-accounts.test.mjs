import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { test, waitFor } from "../support/harness.mjs";
import { insertAccount, insertTransaction, select, sql } from "../support/records.mjs";
import {
  find,
  press,
  startAtStartPage,
  storedAccounts,
  type,
  waitForPath,
  waitForText,
  xpath,
} from "../support/window-ui.mjs";

const CASH = "cashaccount0000000000001";
const SAVINGS = "savingsaccount0000000002";

/** The Edit or Delete button of the listed account shown as `label`. */
const itemButton = (label, name) =>
  `//*[@data-slot="item"][.//*[@data-slot="item-title"][normalize-space()="${label}"]]//button[@aria-label="${name}"]`;

const listedAccounts = (page) =>
  page.run(() => [...document.querySelectorAll('[data-slot="item-title"]')].map((title) => title.textContent));

async function seedAccountWithRecords(page, id, name, currency, day) {
  await insertAccount(page, id, name, currency);
  await sql(page, "insert into categories (id, name, account_id) values (?, ?, ?)", [`${id}c`, "Food", id]);
  await sql(page, "insert into sub_categories (id, name, category_id, account_id) values (?, ?, ?, ?)", [
    `${id}s`,
    "Bakery",
    `${id}c`,
    id,
  ]);
  await insertTransaction(page, {
    id: `${id}t`,
    title: "Bread",
    date: day,
    category_id: `${id}c`,
    sub_category_id: `${id}s`,
    account_id: id,
  });
  await sql(
    page,
    "insert into widgets (id, name, x, y, width, height, config, account_id) values (?, ?, 0, 0, 2, 2, '{}', ?)",
    [`${id}w`, "Spending", id],
  );
}

test("the accounts tab lists, edits and deletes accounts, with everything in them", async (t) => {
  const { world, page } = await startAtStartPage(t);
  await seedAccountWithRecords(page, CASH, "Cash", "USD", 1_710_453_600);
  await seedAccountWithRecords(page, SAVINGS, "Savings", "EUR", 1_710_540_000);

  await page.open("/settings");
  await waitFor(async () => (await listedAccounts(page)).length === 2, 15_000, "the account list");
  assert.deepEqual(await listedAccounts(page), ["Cash (USD)", "Savings (EUR)"]);

  await press(page, itemButton("Savings (EUR)", "Edit"));
  const name = await find(page, xpath.input("Account Name"));
  assert.equal(await name.getAttribute("value"), "Savings");
  await name.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  await type(page, xpath.input("Account Name"), "Rainy day");
  await press(page, xpath.button("Save"));
  await waitFor(
    async () => (await listedAccounts(page)).includes("Rainy day (EUR)"),
    15_000,
    "the edited name in the list",
  );
  assert.deepEqual(
    storedAccounts(world).map((account) => account.name),
    ["Cash", "Rainy day"],
  );

  // On the settings page of the account being deleted.
  await page.open(`/${CASH}/settings`);
  await press(page, itemButton("Cash (USD)", "Delete"));
  await waitForText(page, "Confirm Delete");
  await waitForText(page, "Are you sure you want to delete Cash (USD)?");
  await press(page, xpath.button("Confirm"));
  await waitForText(page, "Account deleted successfully");
  await waitForPath(page, "/settings");
  await waitFor(async () => (await listedAccounts(page)).length === 1, 15_000, "the shorter list");
  assert.deepEqual(await listedAccounts(page), ["Rainy day (EUR)"]);

  const remaining = {
    accounts: SAVINGS,
    categories: `${SAVINGS}c`,
    sub_categories: `${SAVINGS}s`,
    transactions: `${SAVINGS}t`,
    widgets: `${SAVINGS}w`,
  };
  for (const [table, id] of Object.entries(remaining)) {
    const ids = (await select(page, `select id from ${table}`)).map((row) => row.id);
    assert.deepEqual(ids, [id], table);
  }
});
