// The spreadsheet export of 20,000 transactions, end to end in the real window: the time from
// the press of "Export Data" to the success toast, the workbook's size, and the peak resident
// memory of the page's web process and of the program. Each run starts a fresh program, so the
// peaks are the export's own. Usage: node bench/export.mjs [runs]   (PIRM_EXE names the program)
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { createWorld } from "../support/harness.mjs";
import { downloads, insertAccount, sql } from "../support/records.mjs";
import { press, waitForPath, waitForText, xpath } from "../support/window-ui.mjs";
import { peaks, timeClickToText } from "./measure.mjs";

const runs = Number(process.argv[2] ?? 3);
const TRANSACTIONS = 20_000;
const ACCOUNTS = 4;
const BATCH = 1000; // 12 values a row stay below the 32766 bound values of one statement

async function seed(page) {
  for (let a = 0; a < ACCOUNTS; a++)
    await insertAccount(page, `benchaccount${String(a).padStart(12, "0")}`, `Account ${a}`, "EUR");
  const start = Date.UTC(2020, 0, 1) / 1000;
  for (let first = 0; first < TRANSACTIONS; first += BATCH) {
    const rows = [];
    const values = [];
    for (let i = first; i < first + BATCH; i++) {
      rows.push("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
      const day = start + Math.floor(i / 10) * 86_400;
      values.push(`benchtransaction${String(i).padStart(8, "0")}`, `Transaction ${i}`, i % 3 ? null : "Note");
      values.push(day, i % 2 ? "Shop" : null, i % 7 === 0 ? 1 : 0, -12.5, 1000 - i * 12.5, i % 10);
      values.push(null, null, `benchaccount${String(i % ACCOUNTS).padStart(12, "0")}`);
    }
    await sql(
      page,
      `insert into transactions (id, title, description, date, payee, is_temporary, amount, balance, "order", category_id, sub_category_id, account_id) values ${rows.join(", ")}`,
      values,
    );
  }
}

const times = [];
const results = [];
for (let run = 0; run < runs; run++) {
  const world = await createWorld();
  // Web processes can outlive the program a moment; a shader cache they write then would get in
  // the way of removing the world's folders.
  world.env.MESA_SHADER_CACHE_DISABLE = "true";
  try {
    const page = await world.drive();
    await page.ready();
    await waitForText(page, "Select an account to get started"); // the database is open
    await seed(page);
    await page.run(() => setTimeout(() => location.assign("/settings"), 0));
    await waitForPath(page, "/settings");
    await press(page, `//*[@role="tab"][normalize-space()="Export"]`);
    const button = xpath.button("Export Data");
    await waitForText(page, "Export Data");
    const pid = Number(readFileSync(join(world.root, "pid"), "utf8"));
    const before = peaks(pid);
    // Timed in the page, from the press to the toast.
    const ended = await timeClickToText(page, "Data has been exported to the download folder successfully.");
    await press(page, button);
    const time = await ended(120_000, "the export to end");
    const [file] = readdirSync(downloads(world));
    const after = peaks(pid);
    times.push(time);
    results.push({ size: statSync(join(downloads(world), file)).size / 2 ** 20, before, after });
  } finally {
    await world.close();
  }
}

const sorted = [...times].sort((a, b) => a - b);
console.log(`export of ${TRANSACTIONS} transactions in ${ACCOUNTS} accounts, ${runs} runs`);
console.log(
  `press to toast (ms): median ${sorted[sorted.length >> 1].toFixed(0)}, min ${sorted[0].toFixed(0)}, max ${sorted.at(-1).toFixed(0)}`,
);
for (const { size, before, after } of results) {
  console.log(
    `workbook ${size.toFixed(2)} MiB; peak resident MiB, web process ${before.web.toFixed(0)} -> ${after.web.toFixed(0)}, program ${before.program.toFixed(0)} -> ${after.program.toFixed(0)}`,
  );
}
