// The dashboard of an account holding 50,000 transactions, with twelve widgets of every type, in
// the real window: the time from pressing the sidebar's "Dashboard" link to every widget drawn.
// Beside it, in the same run, two floors: the same press on an account whose dashboard has no
// widget (the page alone), and the widgets' own statements alone, sent through the bridge
// together as the page sends them (the data alone).
// Usage: node bench/dashboard.mjs [runs]   (PIRM_EXE names the program)
import { createWorld, withTimeout } from "../support/harness.mjs";
import { insertAccount, sql } from "../support/records.mjs";
import { find, waitForText } from "../support/window-ui.mjs";
import { keepStatements, seedLedger, summary, timeInPage } from "./measure.mjs";

const runs = Number(process.argv[2] ?? 7);
const COUNT = 50_000;
const ACCOUNT = "dashboardbenchaccount001";
const EMPTY = "dashboardbenchaccount002";

const card = (displayValue, sortByColumns = []) => ({
  type: "Card",
  filters: [],
  convertToAbsolute: false,
  displayValue,
  sortByColumns,
});
const series = (type, xAxis, aggregationOption, groupBy, extra = {}) => ({
  type,
  filters: [],
  convertToAbsolute: false,
  xAxis,
  aggregationOption,
  groupBy,
  sortBy: "Ascending",
  limit: 0,
  ...extra,
});
const pie = (groupByField, aggregationOption, extra = {}) => ({
  type: "Pie Chart",
  filters: [],
  convertToAbsolute: false,
  aggregationOption,
  groupByField,
  sortBy: "Descending",
  limit: 0,
  ...extra,
});
const columns = (...names) => names.map((column) => ({ column }));

// [name, configuration, x, y, width, height, what shows the widget drawn]: four cards across the
// top, then two charts or tables to a row.
const WIDGETS = [
  ["Net", card("Sum"), 0, 0, 3, 2, "card"],
  ["Transactions", card("Count"), 3, 0, 3, 2, "card"],
  ["Average", card("Average"), 6, 0, 3, 2, "card"],
  ["Latest", card("Title", [{ column: "Date", order: "Descending" }]), 9, 0, 3, 2, "card"],
  [
    "By month",
    series("Bar Chart", "Month", "Sum", { field: "Category", isStacked: true }),
    0,
    2,
    6,
    3,
    ".recharts-bar-rectangle",
  ],
  [
    "Payees",
    series("Bar Chart", "Payee", "Count", null, { sortBy: "Descending", limit: 10 }),
    6,
    2,
    6,
    3,
    ".recharts-bar-rectangle",
  ],
  [
    "Daily average",
    series("Line Chart", "Date", "Average", null, { convertToAbsolute: true }),
    0,
    5,
    6,
    3,
    ".recharts-line-curve",
  ],
  [
    "Monthly by category",
    series("Line Chart", "Month", "Sum", { field: "Category", isStacked: true, lineType: "Area" }, { convertToAbsolute: true }),
    6,
    5,
    6,
    3,
    ".recharts-area-area",
  ],
  ["Categories", pie("Category", "Count"), 0, 8, 6, 4, ".recharts-pie-sector"],
  ["Spent at", pie("Payee", "Sum", { convertToAbsolute: true, limit: 8 }), 6, 8, 6, 4, ".recharts-pie-sector"],
  [
    "Category totals",
    {
      type: "Table",
      filters: [],
      convertToAbsolute: false,
      tableColumns: columns("Category", "Count", "Sum"),
      groupByColumns: columns("Category"),
      sortByColumns: [{ column: "Sum", order: "Descending" }],
      limit: 0,
    },
    0,
    12,
    6,
    4,
    "tbody tr",
  ],
  [
    "Recent",
    {
      type: "Table",
      filters: [],
      convertToAbsolute: false,
      tableColumns: columns("Date", "Title", "Amount"),
      groupByColumns: [],
      sortByColumns: [{ column: "Date", order: "Descending" }],
      limit: 50,
    },
    6,
    12,
    6,
    4,
    "tbody tr",
  ],
];

async function seedWidgets(page) {
  for (const [n, [name, config, x, y, width, height]] of WIDGETS.entries()) {
    await sql(page, "insert into widgets values (?, ?, ?, ?, ?, ?, ?, ?)", [
      `dashboardbenchwidget${String(n).padStart(4, "0")}`,
      name,
      x,
      y,
      width,
      height,
      JSON.stringify({ ...config, name }),
      ACCOUNT,
    ]);
  }
}

/** Loads the account's categories page afresh, so that nothing is cached, and waits for it. */
async function freshStart(page, account) {
  await page.open(`/${account}/categories`);
  await find(page, `//nav//a[@href="/${account}"]`);
}

/**
 * Presses the sidebar's "Dashboard" link and answers the milliseconds until `drawn` (a function
 * of the page, given `marks`) holds and the frame after it is painted.
 */
function timeToDashboard(page, account, drawn, marks) {
  return timeInPage(
    page,
    (account, drawnText, marks) => {
      const isDrawn = new Function(`return (${drawnText})`)();
      const start = performance.now();
      document.querySelector(`nav a[href="/${account}"]`).click();
      const check = () => {
        if (isDrawn(marks)) requestAnimationFrame(() => (window.benchTime = performance.now() - start));
        else requestAnimationFrame(check);
      };
      check();
    },
    account,
    drawn.toString(),
    marks,
  );
}

/** Every card shows its body's mark: a figure, bars, a line, an area, slices or rows. */
function everyWidgetDrawn(marks) {
  const cards = [...document.querySelectorAll('[data-slot="widget-card"]')];
  if (cards.length !== Object.keys(marks).length) return false;
  return cards.every((card) => {
    const body = card.children[2];
    const mark = marks[card.children[1]?.textContent];
    return mark === "card" ? body?.textContent.trim() !== "" : body?.querySelector(mark) !== null;
  });
}

const emptyStateDrawn = () => document.querySelector('[data-slot="empty-title"]')?.textContent === "No Widgets Yet";

/**
 * The widgets' statements, as the page logged them on its last load, sent through the bridge all
 * at once; answers the milliseconds until the last answer is in the page.
 */
function timeOfStatements(page) {
  return page.run(async () => {
    const statements = window.benchStatements
      .filter((line) => !line.includes('from "widgets"') && !line.includes('from "accounts"'))
      .map((logged) => {
        const [, query, params] = /^Query: (.*?)(?: -- params: \[(.*)\])?$/s.exec(logged);
        return { query, values: params ? JSON.parse(`[${params}]`) : [] };
      });
    const start = performance.now();
    await Promise.all(
      statements.map((statement) =>
        window.__PIRM_INTERNALS__.invoke("plugin:sql|select", { db: "sqlite:app.db", ...statement }),
      ),
    );
    return { ms: performance.now() - start, count: statements.length };
  });
}


import { writeFileSync } from "node:fs";
const out = process.argv[2];
// Narrow widgets beside the bench's: a card and a bar chart two columns wide, with long names.
WIDGETS.push(
  ["Largest single purchase of the year", card("Sum"), 0, 16, 2, 2, "card"],
  ["Spending by payee over time", series("Bar Chart", "Month", "Sum", null), 2, 16, 2, 2, ".recharts-bar-rectangle"],
  ["Categories this year", pie("Category", "Count"), 4, 16, 2, 2, ".recharts-pie-sector"],
  ["Daily", series("Line Chart", "Date", "Sum", null), 6, 16, 3, 2, ".recharts-line-curve"],
  ["Recent titles", { type: "Table", filters: [], convertToAbsolute: false, tableColumns: columns("Date", "Title", "Amount"), groupByColumns: [], sortByColumns: [{ column: "Date", order: "Descending" }], limit: 20 }, 9, 16, 3, 2, "tbody tr"],
);
const world = await createWorld();
try {
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  await insertAccount(page, ACCOUNT, "Bench", "USD");
  await seedLedger(page, ACCOUNT, 3000);
  await seedWidgets(page);
  const marks = Object.fromEntries(WIDGETS.map(([name, , , , , , mark]) => [name, mark]));
  for (const [w, h] of [[800, 600], [1280, 800]]) {
    await page.driver.manage().window().setRect({ x: 0, y: 0, width: w, height: h });
    for (const theme of ["light", "dark"]) {
      await page.run((value) => localStorage.setItem("pirm-ui-theme", value), theme);
      await freshStart(page, ACCOUNT);
      await timeToDashboard(page, ACCOUNT, everyWidgetDrawn, marks);
      await new Promise((r) => setTimeout(r, 2000)); // animations (a throwaway screenshot script)
      for (const [n, y] of [[0, 0], [1, 99999]]) {
        await page.run((top) => document.querySelector("main")?.scrollTo?.(0, top) ?? window.scrollTo(0, top), y);
        await page.run((top) => { for (const el of document.querySelectorAll("*")) if (el.scrollHeight > el.clientHeight + 10 && getComputedStyle(el).overflowY !== "visible" && !el.closest('[data-slot="widget-card"]')) el.scrollTop = top; }, y);
        await new Promise((r) => setTimeout(r, 300));
        writeFileSync(`${out}-${w}-${theme}-${n}.png`, Buffer.from(await page.driver.takeScreenshot(), "base64"));
      }
      console.log(w, theme, await page.run(() => [innerWidth, innerHeight]));
    }
  }
} finally {
  await world.close();
}
