import assert from "node:assert/strict";
import { test, waitFor, withTimeout } from "../support/harness.mjs";
import {
  openTransactions,
  press,
  seedLedger,
  startAtTransactions,
  storedLedger,
  tableRows,
  title,
  titleAndBalance,
  waitForRows,
} from "../support/transactions-ui.mjs";
import { sql } from "../support/records.mjs";
import { find, waitForText, xpath } from "../support/window-ui.mjs";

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
