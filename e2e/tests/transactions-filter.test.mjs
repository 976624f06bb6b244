import assert from "node:assert/strict";
import { test } from "../support/harness.mjs";
import {
  ACCOUNT,
  chooseDay,
  dialogGone,
  fill,
  openTransactions,
  press,
  seedLedger,
  startAtTransactions,
  title,
  waitForRows,
} from "../support/transactions-ui.mjs";
import { sql } from "../support/records.mjs";
import { choose, find, xpath } from "../support/window-ui.mjs";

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
    await choose(page, '//*[@role="dialog"]//label[normalize-space()="Temporary Transaction"]/following::button[1]', "No");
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
