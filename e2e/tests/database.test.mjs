import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { createWorld, test, waitFor } from "../support/harness.mjs";

/** Runs one select through the page's bridge; answers the rows, or the error text. */
function select(page, query) {
  return page.run(
    (text) =>
      window.__PIRM_INTERNALS__
        .invoke("plugin:sql|select", { db: "sqlite:app.db", query: text, values: [] })
        .then((rows) => ({ rows }), (error) => ({ error })),
    query,
  );
}

test("the page's load of sqlite:app.db creates and migrates the database of a fresh HOME", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const file = join(world.folders.XDG_DATA_HOME, "com.user.pirm", "app.db");
  assert.equal(existsSync(file), false);

  const page = await world.drive();
  await page.ready();
  // The page's main module loads the database before it renders; until then selects are refused.
  const schema = await waitFor(
    async () => {
      const answer = await select(page, "SELECT type, name FROM sqlite_schema ORDER BY type, name");
      return answer.rows;
    },
    20_000,
    "the page to load the database",
  );
  const autoIndex = (table) => ({ type: "index", name: `sqlite_autoindex_${table}_1` });
  assert.deepEqual(schema, [
    autoIndex("_pirm_migrations"),
    autoIndex("accounts"),
    autoIndex("categories"),
    autoIndex("sub_categories"),
    autoIndex("transactions"),
    autoIndex("widgets"),
    { type: "index", name: "transactions_date_order_unique" },
    { type: "table", name: "_pirm_migrations" },
    { type: "table", name: "accounts" },
    { type: "table", name: "categories" },
    { type: "table", name: "sub_categories" },
    { type: "table", name: "transactions" },
    { type: "table", name: "widgets" },
  ]);
  const records = await select(
    page,
    "SELECT version, description, success, length(checksum) AS checksum_bytes FROM _pirm_migrations",
  );
  assert.deepEqual(records, { rows: [{ version: 1, description: "init", success: 1, checksum_bytes: 48 }] });

  await world.endSession();
  await waitFor(() => world.drivenStatus() !== undefined, 15_000, "the program to end");
  assert.equal(world.drivenStatus(), 0);
  assert.ok(existsSync(file));
  assert.equal(existsSync(`${file}-wal`), false, "the log is folded back once the pools close at exit");
});
