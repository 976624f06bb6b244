// Records put into the program's database through its own SQL service, as the page sends them,
// and the workbook an export leaves in the test's Downloads folder.
import { readdirSync } from "node:fs";
import { join } from "node:path";
import ExcelJS from "exceljs";

/** Runs one statement through the page's bridge. */
export function sql(page, query, values = []) {
  return page.run(
    (query, values) => window.__PIRM_INTERNALS__.invoke("plugin:sql|execute", { db: "sqlite:app.db", query, values }),
    query,
    values,
  );
}

export function select(page, query, values = []) {
  return page.run(
    (query, values) => window.__PIRM_INTERNALS__.invoke("plugin:sql|select", { db: "sqlite:app.db", query, values }),
    query,
    values,
  );
}

/** Whole seconds of the page's local midnight of the day, as the program stores a day. */
export function localDay(page, year, month, day) {
  return page.run((y, m, d) => new Date(y, m - 1, d).getTime() / 1000, year, month, day);
}

export const insertAccount = (page, id, name, currency) =>
  sql(page, "insert into accounts (id, name, currency) values (?, ?, ?)", [id, name, currency]);

/** A transaction row; fields left out take plain values. */
export function insertTransaction(page, fields) {
  const row = {
    description: null,
    payee: null,
    is_temporary: 0,
    amount: 0,
    balance: 0,
    order: 0,
    category_id: null,
    sub_category_id: null,
    ...fields,
  };
  const columns = Object.keys(row);
  return sql(
    page,
    `insert into transactions (${columns.map((c) => `"${c}"`).join(", ")}) values (${columns.map(() => "?").join(", ")})`,
    Object.values(row),
  );
}

export const downloads = (world) => join(world.folders.HOME, "Downloads");
export const downloadedFiles = (world) => readdirSync(downloads(world)).sort();

export async function readWorkbook(file) {
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.readFile(file);
  return workbook;
}

/** A date cell's serial day in the 1900 date system, from the instant the reader gives back. */
export const serialOf = (date) => 25569 + date.getTime() / 86_400_000;
