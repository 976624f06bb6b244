import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { createWorld, test, waitFor } from "../support/harness.mjs";

test("the page's local storage outlives the run, in the program's data folder", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());

  let page = await world.drive();
  await page.ready();
  await page.run(() => localStorage.setItem("theme", "dark"));
  await world.endSession();
  await waitFor(() => world.drivenStatus() !== undefined, 15_000, "the first run to end");
  assert.equal(world.drivenStatus(), 0);
  assert.ok(existsSync(join(world.folders.XDG_DATA_HOME, "com.user.pirm")));

  page = await world.drive();
  await page.ready();
  assert.equal(await page.run(() => localStorage.getItem("theme")), "dark");
});
