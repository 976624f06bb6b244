// The dashboard's layout arranged by pointer in edit mode: moves and resizes saved across a
// restart, "Cancel" putting the widgets back, and each account's widgets on its own dashboard.
import assert from "node:assert/strict";
import { createWorld, test, waitFor } from "../support/harness.mjs";
import {
  cardPath,
  dragBy,
  gridSteps,
  insertCardWidget,
  openDashboard,
  seedDashboardAccount,
  storedWidgets,
  switchAccount,
  waitForCard,
  waitForPlaces,
  withToast,
} from "../support/dashboard-ui.mjs";
import { press, waitForText, xpath } from "../support/window-ui.mjs";

const FIRST = "layoutaccount00000000001";
const SECOND = "layoutaccount00000000002";

/** Two accounts over small ledgers: the first with two widgets, the second with one. */
async function seedWorld(page) {
  await page.ready();
  await waitForText(page, "Select an account to get started");
  await seedDashboardAccount(page, FIRST, "Wallet", 0);
  await seedDashboardAccount(page, SECOND, "Savings", 100);
  await insertCardWidget(page, { id: "alpha", accountId: FIRST, name: "Alpha", x: 0, y: 0, width: 2, height: 2 });
  await insertCardWidget(page, { id: "beta", accountId: FIRST, name: "Beta", x: 4, y: 0, width: 2, height: 2 });
  await insertCardWidget(page, { id: "gamma", accountId: SECOND, name: "Gamma", x: 0, y: 0, width: 2, height: 2 });
}

const places = (world, accountId) =>
  Object.fromEntries(storedWidgets(world, accountId).map((row) => [row.name, [row.x, row.y, row.width, row.height]]));

/** The resize handle at the bottom right corner of the widget named `name`. */
const cornerHandle = (name) => `${cardPath(name)}/../*[contains(@class, "react-resizable-handle-se")]`;

async function startEditing(page) {
  await press(page, xpath.button("Edit Layout"));
  await waitForText(page, "Save Layout");
}

test("a widget moved and one resized by pointer keep their places across a restart", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  let page = await world.drive();
  await seedWorld(page);
  await openDashboard(page, FIRST);
  const before = { Alpha: [0, 0, 2, 2], Beta: [4, 0, 2, 2] };
  await waitForPlaces(page, before);

  await startEditing(page);
  const [column, row] = await gridSteps(page);
  await dragBy(page, cardPath("Alpha"), 2 * column, 2 * row);
  await waitForPlaces(page, { ...before, Alpha: [2, 2, 2, 2] });
  await dragBy(page, cornerHandle("Beta"), column, row);
  const after = { Alpha: [2, 2, 2, 2], Beta: [4, 0, 3, 3] };
  await waitForPlaces(page, after);
  // Nothing is stored before "Save".
  assert.deepEqual(places(world, FIRST), before);

  await withToast(page, "Layout has been saved.", () => press(page, xpath.button("Save Layout")));
  await waitForText(page, "Edit Layout");
  assert.deepEqual(places(world, FIRST), after);

  await world.endSession();
  await waitFor(() => world.drivenStatus() !== undefined, 15_000, "the first run to end");
  page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  await switchAccount(page, "Select Account", "Wallet (USD)", FIRST);
  await waitForPlaces(page, after);
  assert.deepEqual(places(world, FIRST), after);
  assert.deepEqual(places(world, SECOND), { Gamma: [0, 0, 2, 2] });

  // The second account's dashboard shows its own widget and none of the first's.
  await switchAccount(page, "Wallet (USD)", "Savings (USD)", SECOND);
  await waitForCard(page, "Gamma");
  await waitForPlaces(page, { Gamma: [0, 0, 2, 2] });
});

test("Cancel after a move puts the widgets back where they were saved", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await seedWorld(page);
  await openDashboard(page, FIRST);
  const saved = { Alpha: [0, 0, 2, 2], Beta: [4, 0, 2, 2] };
  await waitForPlaces(page, saved);

  await startEditing(page);
  const [column, row] = await gridSteps(page);
  await dragBy(page, cardPath("Beta"), 3 * column, row);
  await waitForPlaces(page, { ...saved, Beta: [7, 1, 2, 2] });
  await press(page, xpath.button("Cancel"));
  await waitForText(page, "Edit Layout");
  await waitForPlaces(page, saved);
  assert.deepEqual(places(world, FIRST), saved);
});
