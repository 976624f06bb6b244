import assert from "node:assert/strict";
import { test } from "../support/harness.mjs";
import {
  chooseDay,
  dialogGone,
  fieldPath,
  fill,
  openTransactions,
  press,
  seedLedger,
  shownDay,
  startAtTransactions,
  storedLedger,
  title,
  titleAndBalance,
  waitForRows,
} from "../support/transactions-ui.mjs";
import { find, waitForText } from "../support/window-ui.mjs";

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
