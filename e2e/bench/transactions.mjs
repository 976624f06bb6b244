// The transactions page of an account holding 50,000 transactions, in the real window: the time
// from pressing the sidebar's "Transactions" link to the first rows on screen, the time from
// pressing "Save" in the transaction dialog to the new row in the list, how many rows the table
// draws, and the memory of the page's web process, also after 20 visits beside after the first; beside them, the time the list's statement
// alone takes through the bridge, which both of the first figures include.
// Usage: node bench/transactions.mjs [runs]   (PIRM_EXE names the program)
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { createWorld, waitFor, withTimeout } from "../support/harness.mjs";
import { keepStatements, seedLedger, summary, timeInPage } from "./measure.mjs";
import { insertAccount } from "../support/records.mjs";
import { ACCOUNT, fill, press } from "../support/transactions-ui.mjs";
import { find, waitForPath, waitForText } from "../support/window-ui.mjs";

const runs = Number(process.argv[2] ?? 5);
const COUNT = 50_000;

/** The processes started by `pid`, and theirs, by name. */
function descendants(pid) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(entry), { ppid, name });
    } catch {
      // ended meanwhile
    }
  }
  const found = [];
  const walk = (parent) => {
    for (const [child, { ppid, name }] of parents) {
      if (ppid === parent) {
        found.push({ pid: child, name });
        walk(child);
      }
    }
  };
  walk(pid);
  return found;
}

/** Resident and proportional set sizes (MiB) of the web process that runs the page. */
function webProcessMemory(world) {
  const { rss, pss, processes } = webProcessSizes(world);
  return `RSS ${rss.toFixed(1)} MiB, PSS ${pss.toFixed(1)} MiB (${processes} web process)`;
}

function webProcessSizes(world) {
  const program = Number(readFileSync(join(world.root, "pid"), "utf8"));
  const web = descendants(program).filter(({ name }) => name.startsWith("WebKitWebProces"));
  const kib = (pid, field) => {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text)[1]);
  };
  const mib = (field) => web.reduce((sum, { pid }) => sum + kib(pid, field), 0) / 1024;
  return { rss: mib("Rss"), pss: mib("Pss"), processes: web.length };
}

/** One visit: the dashboard afresh, then "Transactions" pressed and its first rows waited for. */
async function visit(page) {
  await freshDashboard(page);
  await keepStatements(page);
  await page.run((account) => document.querySelector(`nav a[href="/${account}/transactions"]`).click(), ACCOUNT);
  await waitFor(() => page.run(() => document.querySelector("tbody tr[data-index]") !== null), 60_000, "the first rows");
}

/** Opens the account's dashboard afresh, so that no list is cached, and waits for its sidebar. */
async function freshDashboard(page) {
  await page.run((to) => setTimeout(() => location.assign(to), 0), `/${ACCOUNT}`);
  await waitForPath(page, `/${ACCOUNT}`);
  await find(page, `//nav//a[@href="/${ACCOUNT}/transactions"]`);
}

/** Presses the sidebar's link and answers the milliseconds until drawn rows are painted. */
function timeToFirstRows(page) {
  return timeInPage(
    page,
    (account) => {
      const start = performance.now();
      document.querySelector(`nav a[href="/${account}/transactions"]`).click();
      const check = () => {
        if (document.querySelector("tbody tr[data-index]")) {
          requestAnimationFrame(() => (window.benchTime = performance.now() - start));
        } else requestAnimationFrame(check);
      };
      check();
    },
    ACCOUNT,
  );
}

/**
 * Runs the list's own statement straight through the bridge, as written to the statement log
 * on the page's last load, and answers the milliseconds until its rows arrive in the page.
 */
function timeOfListStatement(page) {
  return page.run(async () => {
    const logged = window.benchStatements.findLast((line) => line.includes('from "transactions"'));
    const [, query, params] = /^Query: (.*?)(?: -- params: \[(.*)\])?$/s.exec(logged);
    const values = params ? JSON.parse(`[${params}]`) : [];
    const start = performance.now();
    await window.__PIRM_INTERNALS__.invoke("plugin:sql|select", { db: "sqlite:app.db", query, values });
    return performance.now() - start;
  });
}

/** Presses Save and answers the milliseconds until a row titled `title` is painted. */
function timeToSavedRow(page, title) {
  return timeInPage(
    page,
    (wanted) => {
      const save = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent === "Save");
      const start = performance.now();
      save.click();
      const shown = () =>
        [...document.querySelectorAll("tbody tr[data-index] td:nth-child(2)")].some(
          (cell) => cell.textContent === wanted,
        );
      const check = () => {
        if (shown()) requestAnimationFrame(() => (window.benchTime = performance.now() - start));
        else requestAnimationFrame(check);
      };
      check();
    },
    title,
  );
}

const world = await createWorld();
try {
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  await insertAccount(page, ACCOUNT, "Bench", "USD");
  const seeding = Date.now();
  await withTimeout(seedLedger(page, ACCOUNT, COUNT), 120_000, "seeding");
  console.log(`seeded ${COUNT} transactions in ${Date.now() - seeding} ms`);

  await freshDashboard(page);
  console.log(`web process at the dashboard: ${webProcessMemory(world)}`);

  const toRows = [];
  let afterFirstVisit;
  for (let round = -1; round < runs; round++) {
    await freshDashboard(page);
    await keepStatements(page);
    const ms = await timeToFirstRows(page);
    if (round >= 0) toRows.push(ms);
    else afterFirstVisit = webProcessSizes(world);
  }
  for (let visits = runs + 1; visits < 20; visits++) await visit(page);
  const afterVisits = webProcessSizes(world);
  const growth = (field) => `${((afterVisits[field] / afterFirstVisit[field] - 1) * 100).toFixed(1)}%`;
  console.log(
    `web process after the first visit: RSS ${afterFirstVisit.rss.toFixed(1)} MiB, PSS ${afterFirstVisit.pss.toFixed(1)} MiB; ` +
      `after 20 visits: RSS ${afterVisits.rss.toFixed(1)} MiB (${growth("rss")}), PSS ${afterVisits.pss.toFixed(1)} MiB (${growth("pss")})`,
  );
  const listStatement = [];
  for (let round = 0; round < runs; round++) listStatement.push(await timeOfListStatement(page));
  await waitFor(() => page.run(() => document.querySelector("tbody tr[data-index]") !== null), 10_000, "rows");
  console.log(`web process with the list shown: ${webProcessMemory(world)}`);

  const drawn = () => page.run(() => document.querySelectorAll("tbody tr[data-index]").length);
  const atTop = await drawn();
  await page.run(() => {
    const scroller = document.querySelector('[data-slot="transactions-scroller"]');
    scroller.scrollTop = scroller.scrollHeight / 2;
  });
  await waitFor(
    () => page.run(() => Number(document.querySelector("tbody tr[data-index]")?.dataset.index) > 1000),
    10_000,
    "the rows of the middle",
  );
  const inMiddle = await drawn();
  await page.run(() => {
    document.querySelector('[data-slot="transactions-scroller"]').scrollTop = 0;
  });

  const toSaved = [];
  for (let round = -1; round < runs; round++) {
    const title = `Saved in round ${round + 1}`;
    await press(page, '//button[normalize-space()="Add New"]');
    await fill(page, "Title", title);
    await fill(page, "Amount", "-1");
    const ms = await timeToSavedRow(page, title);
    if (round >= 0) toSaved.push(ms);
    await waitFor(
      () => page.run(() => document.querySelector('[role="dialog"]') === null),
      10_000,
      "the dialog to close",
    );
  }
  console.log(`web process after ${runs + 1} saves: ${webProcessMemory(world)}`);

  console.log(`${`${COUNT} transactions, ${runs} runs (ms)`.padEnd(48)}    median       mean        min        max`);
  const line = (label, times) => console.log(`${label.padEnd(48)}${summary(times)}`);
  line('"Transactions" pressed to first rows painted', toRows);
  line('"Save" pressed to the new row painted', toSaved);
  line("the list's statement alone, through the bridge", listStatement);
  console.log(`rows drawn: ${atTop} at the top, ${inMiddle} in the middle (of ${COUNT + runs + 1})`);
} finally {
  await world.close();
}
