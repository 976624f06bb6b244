// The transactions page of an account holding 50,000 transactions, in the real window: the time
// from pressing the sidebar's "Transactions" link to the first rows on screen, the time from
// pressing "Save" in the transaction dialog to the new row in the list, how many rows the table
// draws, and the memory of the page's web process, also after 20 visits beside after the first.
// Beside them, in the same run: the time the list's statement alone takes through the bridge,
// which both of the first figures include, and the floors of the first rows (SQLite stepping, the
// answer crossing the bridge, its parse and the least conversion of its rows), each alone.
// Usage: node bench/transactions.mjs [runs]   (PIRM_EXE names the program)
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { createWorld, waitFor, withTimeout } from "../support/harness.mjs";
import { insertAccount } from "../support/records.mjs";
import { ACCOUNT, fill, press } from "../support/transactions-ui.mjs";
import { find, waitForPath, waitForText } from "../support/window-ui.mjs";

const runs = Number(process.argv[2] ?? 5);
const COUNT = 50_000;

function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mean = sorted.reduce((sum, t) => sum + t, 0) / sorted.length;
  return [median(times), mean, sorted[0], sorted.at(-1)].map((t) => t.toFixed(1).padStart(10)).join(" ");
}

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

/** Stores `count` transactions that keep the ledger rule, about 70 a day, some with categories. */
function seed(page, count) {
  return page.run(
    async (account, total) => {
      const invoke = (query, values) =>
        window.__PIRM_INTERNALS__.invoke("plugin:sql|execute", { db: "sqlite:app.db", query, values });
      const categories = [];
      for (let c = 0; c < 10; c++) {
        const id = `benchcategory${String(c).padStart(11, "0")}`;
        await invoke("insert into categories values (?, ?, null, ?)", [id, `Category ${c}`, account]);
        const subs = [];
        for (let s = 0; s < 3; s++) {
          const sub = `benchsubcat${String(c * 3 + s).padStart(13, "0")}`;
          await invoke("insert into sub_categories values (?, ?, null, ?, ?)", [sub, `Sub ${c}.${s}`, id, account]);
          subs.push(sub);
        }
        categories.push([id, subs]);
      }
      const first = new Date();
      first.setHours(0, 0, 0, 0);
      first.setDate(first.getDate() - Math.ceil(total / 70) - 1);
      let balance = 0;
      const rows = [];
      for (let i = 0; i < total; i++) {
        const day = new Date(first);
        day.setDate(first.getDate() + Math.floor(i / 70));
        const amount = i % 7 === 0 ? 2500 : -((i * 37) % 9000) / 100;
        balance += amount;
        const [category, subs] = categories[i % 10];
        rows.push([
          `benchtransaction${String(i).padStart(8, "0")}`,
          `Purchase ${i % 500}`,
          i % 3 === 0 ? `Note ${i}` : null,
          day.getTime() / 1000,
          i % 5 === 0 ? `Shop ${i % 40}` : null,
          i % 11 === 0 ? 1 : 0,
          amount,
          balance,
          i % 70,
          i % 4 === 0 ? null : category,
          i % 4 === 1 ? subs[i % 3] : null,
          account,
        ]);
      }
      // The service binds at most 32766 values in one statement: 2730 rows of 12.
      for (let at = 0; at < rows.length; at += 2730) {
        const chunk = rows.slice(at, at + 2730);
        const places = chunk.map(() => "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").join(", ");
        await invoke(`insert into transactions values ${places}`, chunk.flat());
      }
    },
    ACCOUNT,
    count,
  );
}

/** Opens the account's dashboard afresh, so that no list is cached, and waits for its sidebar. */
async function freshDashboard(page) {
  await page.run((to) => setTimeout(() => location.assign(to), 0), `/${ACCOUNT}`);
  await waitForPath(page, `/${ACCOUNT}`);
  await find(page, `//nav//a[@href="/${ACCOUNT}/transactions"]`);
}

/**
 * Runs `measure` in the page, which keeps the milliseconds it measures in `window.benchTime`,
 * and waits for them from here, so that a loaded machine only makes the figure slower.
 */
async function timeInPage(page, measure, ...args) {
  await page.run(() => (window.benchTime = undefined));
  await page.run(measure, ...args);
  return waitFor(() => page.run(() => window.benchTime), 120_000, "the page's measurement");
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

/** Keeps the statement log's lines in the page, for `timeOfListAndFloors`. */
function keepStatements(page) {
  return page.run(() => {
    window.benchStatements = [];
    const log = console.log;
    console.log = (...parts) => {
      if (typeof parts[0] === "string" && parts[0].startsWith("Query: ")) window.benchStatements.push(parts[0]);
      log(...parts);
    };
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
  await withTimeout(seed(page, COUNT), 120_000, "seeding");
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
  line("the list's statement alone, through the bridge", floorOf("statement"));
  line("floor: SQLite stepping the list's rows", floorOf("stepping"));
  line("floor: an answer as long crossing the bridge", floorOf("crossing"));
  line("floor: parsing the answer", floorOf("parse"));
  line("floor: converting the parsed rows", floorOf("conversion"));
  line("floor: the four together", floor);
  console.log(`first rows / floor (medians): ${(median(toRows) / median(floor)).toFixed(2)}`);
  console.log(`rows drawn: ${atTop} at the top, ${inMiddle} in the middle (of ${COUNT + runs + 1})`);
} finally {
  await world.close();
}
