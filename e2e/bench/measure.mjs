// What the end-to-end benchmarks share: a large ledger seeded straight into the database, times
// measured inside the page, the statements the page logs, the peak memory of the program and its
// web process, and the summary line of a series.
import { readFileSync, readdirSync } from "node:fs";
import { waitFor } from "../support/harness.mjs";

/** Peak resident set (VmHWM) in MiB of the process and of each web process it started. */
export function peaks(pid) {
  const status = (id) => readFileSync(`/proc/${id}/status`, "utf8");
  const hwm = (id) => Number(/VmHWM:\s+(\d+)/.exec(status(id))[1]) / 1024;
  const children = (id) =>
    readdirSync("/proc")
      .filter((entry) => /^\d+$/.test(entry))
      .filter((entry) => {
        try {
          return /PPid:\s+(\d+)/.exec(status(entry))[1] === String(id);
        } catch {
          return false; // ended meanwhile
        }
      });
  const web = children(pid).filter((id) => readFileSync(`/proc/${id}/comm`, "utf8").startsWith("WebKitWebProces"));
  return { program: hwm(pid), web: Math.max(...web.map(hwm)) };
}

export function median(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Median, mean, least and greatest of `times`, as one line of columns. */
export function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mean = sorted.reduce((sum, t) => sum + t, 0) / sorted.length;
  return [median(times), mean, sorted[0], sorted.at(-1)].map((t) => t.toFixed(1).padStart(10)).join(" ");
}

/** Stores `count` transactions that keep the ledger rule, about 70 a day, some with categories. */
export function seedLedger(page, account, count) {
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
    account,
    count,
  );
}

/**
 * Runs `measure` in the page, which keeps the milliseconds it measures in `window.benchTime`,
 * and waits for them from here, so that a loaded machine only makes the figure slower.
 */
export async function timeInPage(page, measure, ...args) {
  await page.run(() => (window.benchTime = undefined));
  await page.run(measure, ...args);
  return waitFor(() => page.run(() => window.benchTime), 120_000, "the page's measurement");
}

/**
 * Times, in the page, the next click anywhere until the page shows `text`. Returns a wait for the
 * milliseconds between them; a page too busy to answer is asked again.
 */
export async function timeClickToText(page, text) {
  await page.run((wanted) => {
    window.benchTiming = { started: 0, ended: 0 };
    new MutationObserver((_, observer) => {
      if (document.body.innerText.includes(wanted)) {
        window.benchTiming.ended = performance.now();
        observer.disconnect();
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
    document.addEventListener("click", () => (window.benchTiming.started = performance.now()), {
      capture: true,
      once: true,
    });
  }, text);
  return (limit, what) =>
    waitFor(
      () =>
        page
          .run(() => window.benchTiming.ended && window.benchTiming.ended - window.benchTiming.started)
          .catch(() => 0),
      limit,
      what,
    );
}

/** Keeps the statement log's lines in the page, in `window.benchStatements`, from now on. */
export function keepStatements(page) {
  return page.run(() => {
    window.benchStatements = [];
    const log = console.log;
    console.log = (...parts) => {
      if (typeof parts[0] === "string" && parts[0].startsWith("Query: ")) window.benchStatements.push(parts[0]);
      log(...parts);
    };
  });
}
