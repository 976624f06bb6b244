// The transactions page of an account holding 50,000 transactions, in the real window: the time
// from pressing the sidebar's "Transactions" link to the first rows on screen, the time from
// pressing "Save" in the transaction dialog to the new row in the list, how many rows the table
// draws, and the memory of the page's web process, also after 20 visits beside after the first.
// Beside them, in the same run: the time the list's statement alone takes through the bridge,
// which both of the first figures include, the floors of the first rows (SQLite stepping, the
// answer crossing the bridge, its parse and the least conversion of its rows), each alone, and the
// floor of "Save": the same save on the page of an account without transactions.
// Usage: node bench/transactions.mjs [runs]   (PIRM_EXE names the program)
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { createWorld, waitFor, withTimeout } from "../support/harness.mjs";
import { insertAccount } from "../support/records.mjs";
import { ACCOUNT, fill, openTransactions, press } from "../support/transactions-ui.mjs";
import { find, waitForPath, waitForText } from "../support/window-ui.mjs";
import { keepStatements, median, seedLedger, summary, timeInPage } from "./measure.mjs";

const runs = Number(process.argv[2] ?? 5);
const COUNT = 50_000;
const EMPTY_ACCOUNT = "transactionsaccount00002";
// The session's first saves wait for WebKit's first frames of the closing dialog and the toast
// (on the software renderer, up to a second and more, with the page's main thread idle), whichever
// account they are on; the next ones do not. Both series of saves leave that many out, so that
// the floor, measured after the list's saves, is not the only one measured warm.
const WARM_UP_SAVES = 3;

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

/**
 * The sizes of the web process once it has settled: the page's garbage is collected, and its memory
 * handed back, some seconds after it was dropped, so sizes taken at once depend on when that last
 * happened rather than on what the page holds. Settled is the least of samples a second apart over
 * 12 seconds, taken alike after the first visit and after the last.
 */
async function settledSizes(world) {
  let least = webProcessSizes(world);
  for (let second = 0; second < 12; second++) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const sample = webProcessSizes(world);
    if (sample.rss < least.rss) least = sample;
  }
  return least;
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
 * The list's own statement, as written to the statement log on the page's last load, and the
 * floors of showing its rows, each measured alone in the page (milliseconds):
 * - `statement`: the statement through the bridge until its rows arrive in the page;
 * - `stepping`: SQLite stepping through the same rows and reading every column, answering one row;
 * - `crossing`: an answer of the same length whose stepping costs nothing, through the bridge;
 * - `parse`: parsing the answer's text;
 * - `conversion`: the least conversion of the parsed rows into the page's rows (one object of
 *   named fields each, the day as a date, the flag as a boolean).
 */
function timeOfListAndFloors(page) {
  return page.run(async () => {
    const logged = window.benchStatements.findLast((line) => line.includes('from "transactions"'));
    const [, query, params] = /^Query: (.*?)(?: -- params: \[(.*)\])?$/s.exec(logged);
    const values = params ? JSON.parse(`[${params}]`) : [];
    const select = (sql, bound) =>
      window.__PIRM_INTERNALS__.invoke("plugin:sql|select", { db: "sqlite:app.db", query: sql, values: bound });
    const timed = async (work) => {
      const start = performance.now();
      const result = await work();
      return [performance.now() - start, result];
    };
    const [statement, rows] = await timed(() => select(query, values));
    const names = Object.keys(rows[0]);
    const counts = names.map((name) => `count("${name}")`).join(", ");
    const [stepping] = await timed(() => select(`select ${counts} from (${query})`, values));
    const text = JSON.stringify({ ok: rows });
    const [crossing] = await timed(() =>
      select("select printf('%.*c', ?, 'x') as t", [text.length - '{"ok":[{"t":""}]}'.length]),
    );
    const [parse, parsed] = await timed(() => JSON.parse(text).ok);
    const [id, title, description, date, payee, flag, amount, balance, order, category, sub, account] = names;
    const [conversion] = await timed(() =>
      parsed.map((row) => ({
        id: row[id],
        title: row[title],
        description: row[description],
        date: new Date(row[date] * 1000),
        payee: row[payee],
        isTemporary: row[flag] === 1,
        amount: row[amount],
        balance: row[balance],
        order: row[order],
        categoryId: row[category],
        subCategoryId: row[sub],
        accountId: row[account],
      })),
    );
    return { statement, stepping, crossing, parse, conversion };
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
  let afterFirstSettled;
  for (let round = -1; round < runs; round++) {
    await freshDashboard(page);
    await keepStatements(page);
    const ms = await timeToFirstRows(page);
    if (round >= 0) toRows.push(ms);
    else {
      afterFirstVisit = webProcessSizes(world);
      afterFirstSettled = await settledSizes(world);
    }
  }
  for (let visits = runs + 1; visits < 20; visits++) await visit(page);
  const afterVisits = webProcessSizes(world);
  const afterVisitsSettled = await settledSizes(world);
  const sizes = (first, twentieth) => {
    const growth = (field) => `${((twentieth[field] / first[field] - 1) * 100).toFixed(1)}%`;
    return (
      `after the first visit RSS ${first.rss.toFixed(1)} MiB, PSS ${first.pss.toFixed(1)} MiB; ` +
      `after 20 visits RSS ${twentieth.rss.toFixed(1)} MiB (${growth("rss")}), PSS ${twentieth.pss.toFixed(1)} MiB (${growth("pss")})`
    );
  };
  console.log(`web process at once: ${sizes(afterFirstVisit, afterVisits)}`);
  console.log(`web process settled: ${sizes(afterFirstSettled, afterVisitsSettled)}`);
  const floors = [];
  for (let round = 0; round < runs; round++) floors.push(await timeOfListAndFloors(page));
  const floorOf = (name) => floors.map((each) => each[name]);
  const floor = floors.map((each) => each.stepping + each.crossing + each.parse + each.conversion);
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

  const saves = async () => {
    const times = [];
    const warmUp = [];
    for (let round = -WARM_UP_SAVES; round < runs; round++) {
      const title = `Saved in round ${round + 1}`;
      await press(page, '//button[normalize-space()="Add New"]');
      await fill(page, "Title", title);
      await fill(page, "Amount", "-1");
      const ms = await timeToSavedRow(page, title);
      (round >= 0 ? times : warmUp).push(ms);
      await waitFor(
        () => page.run(() => document.querySelector('[role="dialog"]') === null),
        10_000,
        "the dialog to close",
      );
    }
    return { times, warmUp };
  };
  const toSaved = await saves();
  console.log(`web process after ${runs + WARM_UP_SAVES} saves: ${webProcessMemory(world)}`);
  await insertAccount(page, EMPTY_ACCOUNT, "Empty", "USD");
  await openTransactions(page, EMPTY_ACCOUNT);
  await waitForText(page, "No transactions found.");
  const toSavedWithoutRows = await saves();

  console.log(`${`${COUNT} transactions, ${runs} runs (ms)`.padEnd(48)}    median       mean        min        max`);
  const line = (label, times) => console.log(`${label.padEnd(48)}${summary(times)}`);
  line('"Transactions" pressed to first rows painted', toRows);
  line('"Save" pressed to the new row painted', toSaved.times);
  line("floor: the same on an account without rows", toSavedWithoutRows.times);
  line(`the session's first ${WARM_UP_SAVES} saves, not counted`, toSaved.warmUp);
  line(`the empty account's first ${WARM_UP_SAVES}, not counted`, toSavedWithoutRows.warmUp);
  line("the list's statement alone, through the bridge", floorOf("statement"));
  line("floor: SQLite stepping the list's rows", floorOf("stepping"));
  line("floor: an answer as long crossing the bridge", floorOf("crossing"));
  line("floor: parsing the answer", floorOf("parse"));
  line("floor: converting the parsed rows", floorOf("conversion"));
  line("floor: the four together", floor);
  console.log(`first rows / floor (medians): ${(median(toRows) / median(floor)).toFixed(2)}`);
  console.log(`rows drawn: ${atTop} at the top, ${inMiddle} in the middle (of ${COUNT + runs + WARM_UP_SAVES})`);
} finally {
  await world.close();
}
