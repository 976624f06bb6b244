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
      .filter((line) => line.includes('from "transactions"'))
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

const world = await createWorld();
try {
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  await insertAccount(page, ACCOUNT, "Bench", "USD");
  await insertAccount(page, EMPTY, "Empty", "USD");
  const seeding = Date.now();
  await withTimeout(seedLedger(page, ACCOUNT, COUNT), 120_000, "seeding");
  await seedWidgets(page);
  console.log(`seeded ${COUNT} transactions and ${WIDGETS.length} widgets in ${Date.now() - seeding} ms`);

  const marks = Object.fromEntries(WIDGETS.map(([name, , , , , , mark]) => [name, mark]));
  const toDrawn = [];
  const toEmpty = [];
  const statements = [];
  let statementCount = 0;
  // The first round of each warms the page's code and the database's cache up; it is not counted.
  for (let round = -1; round < runs; round++) {
    await freshStart(page, ACCOUNT);
    await keepStatements(page);
    const drawn = await timeToDashboard(page, ACCOUNT, everyWidgetDrawn, marks);
    const alone = await timeOfStatements(page);
    await freshStart(page, EMPTY);
    const empty = await timeToDashboard(page, EMPTY, emptyStateDrawn, {});
    if (round < 0) continue;
    toDrawn.push(drawn);
    toEmpty.push(empty);
    statements.push(alone.ms);
    statementCount = alone.count;
  }

  console.log(`${`${COUNT} transactions, ${runs} runs (ms)`.padEnd(56)}    median       mean        min        max`);
  const line = (label, times) => console.log(`${label.padEnd(56)}${summary(times)}`);
  line(`"Dashboard" pressed to all ${WIDGETS.length} widgets drawn`, toDrawn);
  line('floor: "Dashboard" pressed to the empty dashboard', toEmpty);
  line(`floor: the ${statementCount} widgets' statements alone, together`, statements);
} finally {
  await world.close();
}
