// Calls a page sends to the SQL service and leaves behind: statements that never end, and calls
// queued behind them, none of them awaited.

const db = "sqlite:app.db";
/** A read that runs until it is interrupted. */
const endless = "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c";
const table = "e2e_left";

const statement = (query) => ({ db, query, values: [] });
const inBatch = (query) => ({ db, statements: [{ query, values: [] }] });
const endlessWrite = `insert into ${table} (n) ${endless}`;
const shortWrite = `insert into ${table} (n) values ('old page')`;

/**
 * The orders in which a page leaves its calls: the first write and the first read start, every
 * call after them waits for the writers before it or for a connection.
 */
export const leftCalls = {
  "execute first": [
    ["execute", statement(endlessWrite)],
    ["select", statement(endless)],
    ["batch", inBatch(endlessWrite)],
    ["execute", statement(endlessWrite)],
    ["select", statement(endless)],
    ["batch", inBatch(shortWrite)],
    ["execute", statement(shortWrite)],
  ],
  "batch first": [
    ["batch", inBatch(endlessWrite)],
    ["select", statement(endless)],
    ["execute", statement(endlessWrite)],
    ["batch", inBatch(endlessWrite)],
    ["select", statement(endless)],
    ["execute", statement(shortWrite)],
    ["batch", inBatch(shortWrite)],
  ],
};

/** Loads the database and makes the table the left calls write to. */
export function prepareTable(page) {
  return page.run(
    async (db, table) => {
      const bridge = window.__PIRM_INTERNALS__;
      await bridge.invoke("plugin:sql|load", { db });
      await bridge.invoke("plugin:sql|execute", { db, query: `create table if not exists ${table} (n)`, values: [] });
    },
    db,
    table,
  );
}

/** Sends the calls in order and awaits none of them. */
export function leaveCalls(page, calls) {
  return page.run((calls) => {
    for (const [command, args] of calls) {
      window.__PIRM_INTERNALS__.invoke(`plugin:sql|${command}`, args).catch(() => {});
    }
  }, calls);
}

/**
 * The page's own load and write, then what the table holds: none of the left writes, running or
 * queued, may have stayed.
 */
export function writeAndRead(page) {
  return page.run(
    async (db, table) => {
      const bridge = window.__PIRM_INTERNALS__;
      await bridge.invoke("plugin:sql|load", { db });
      await bridge.invoke("plugin:sql|execute", { db, query: `insert into ${table} (n) values ('new page')`, values: [] });
      const rows = await bridge.invoke("plugin:sql|select", { db, query: `select n from ${table}`, values: [] });
      await bridge.invoke("plugin:sql|execute", { db, query: `delete from ${table}`, values: [] });
      return rows;
    },
    db,
    table,
  );
}
