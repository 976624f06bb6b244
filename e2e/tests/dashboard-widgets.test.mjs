// The dashboard's widgets made, read, edited and deleted through the window, their figures
// compared with what the database holds.
import assert from "node:assert/strict";
import { createWorld, test, waitFor } from "../support/harness.mjs";
import {
  cardText,
  chooseField,
  nameWidget,
  openDashboard,
  openNewWidget,
  saveWidget,
  seedDashboardAccount,
  storedWidgets,
  tableCells,
  tooltips,
  press,
  waitForCard,
  widgetMenu,
  withToast,
} from "../support/dashboard-ui.mjs";
import { select, sql } from "../support/records.mjs";
import { fill } from "../support/transactions-ui.mjs";
import { find, waitForText, xpath } from "../support/window-ui.mjs";

const ACCOUNT = "dashboardaccount00000001";
const LONG_NAME = "Groceries and household";

/** Sums of the account's counted transactions by `key`, from the database. */
async function totals(page, keyExpression, valueExpression = "sum(amount)") {
  const rows = await select(
    page,
    `select ${keyExpression} as k, ${valueExpression} as v from transactions left join categories on categories.id = transactions.category_id
     where transactions.account_id = ? and is_temporary = 0 group by ${keyExpression} order by ${keyExpression}`,
    [ACCOUNT],
  );
  return rows.map((row) => [row.k ?? "N/A", row.v]);
}

/** A figure as the charts' tooltips write it (the page's number format). */
const shown = (page, value) => page.run((number) => number.toLocaleString(), value);

test("one widget of each type shows the ledger's figures, one is edited and one deleted", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  await waitForText(page, "Select an account to get started");
  await seedDashboardAccount(page, ACCOUNT);
  // A category name as long as people give them: wider than a tooltip's least width.
  await sql(page, "update categories set name = ? where id = ?", [LONG_NAME, `${ACCOUNT}-food`]);
  await openDashboard(page, ACCOUNT);
  await waitForText(page, "No Widgets Yet");

  // A bar chart of the sums by category.
  await press(page, xpath.button("Create Widget"));
  await find(page, xpath.dialog);
  await nameWidget(page, "By category");
  await chooseField(page, "X Axis", "Category");
  await chooseField(page, "Aggregation Function", "Sum");
  await saveWidget(page);

  // A line chart of the count by month and category, newest first.
  await openNewWidget(page);
  await nameWidget(page, "Per month");
  await chooseField(page, "Widget Type", "Line Chart");
  await chooseField(page, "X Axis", "Month");
  await chooseField(page, "Aggregation Function", "Count");
  await press(page, `//*[@role="dialog"]//button[@id="enable-grouping"]`);
  await chooseField(page, "Type", "Line");
  await press(page, `//*[@role="dialog"]//label[normalize-space()="Descending"]`);
  await saveWidget(page);

  // A pie of the absolute sums by category.
  await openNewWidget(page);
  await nameWidget(page, "Share");
  await chooseField(page, "Widget Type", "Pie Chart");
  await chooseField(page, "Aggregation Function", "Sum");
  await chooseField(page, "Group By", "Category");
  await press(page, `//*[@role="dialog"]//button[@role="switch"][..//label[normalize-space()="Convert to Absolute Value"]]`);
  await saveWidget(page);

  // A table of the three largest expenses.
  await openNewWidget(page);
  await nameWidget(page, "Largest");
  await chooseField(page, "Widget Type", "Table");
  await press(page, `//*[@data-slot="available-columns"]/button[normalize-space()="Title"]`);
  await press(page, `//*[@data-slot="available-columns"]/button[normalize-space()="Day"]`);
  await press(page, `//*[@data-slot="available-columns"]/button[normalize-space()="Amount"]`);
  await press(page, `//*[@role="dialog"]//button[@aria-label="Add sort by column"]`);
  await chooseField(page, "Column", "Amount");
  await fill(page, "Limit (Enter 0 to remove limit)", "3");
  await saveWidget(page);

  // A card of the total of the "Market" payee.
  await openNewWidget(page);
  await nameWidget(page, "Market total");
  await chooseField(page, "Widget Type", "Card");
  await chooseField(page, "Display Value", "Sum");
  await press(page, `//*[@role="dialog"]//button[@aria-label="Add filter"]`);
  await chooseField(page, "Field", "Payee");
  await find(page, `//*[@role="dialog"]//label[normalize-space()="Value"]/following-sibling::div//input`).then((field) =>
    field.sendKeys("Market"),
  );
  await saveWidget(page);

  for (const name of ["By category", "Per month", "Share", "Largest", "Market total"]) await waitForCard(page, name);

  // The bar chart edited: renamed, and counting instead of summing. The editor opens filled.
  await widgetMenu(page, "By category", "Edit");
  await waitFor(
    () => page.run(() => document.querySelector('[role="dialog"] input[placeholder="Name"]')?.value === "By category"),
    15_000,
    "the editor filled with the widget",
  );
  await nameWidget(page, "Count by category");
  await chooseField(page, "Aggregation Function", "Count");
  await saveWidget(page);
  await waitForCard(page, "Count by category");
  assert.equal(await page.run(() => document.body.innerText.includes("By category")), false);

  const rows = storedWidgets(world, ACCOUNT);
  assert.deepEqual(
    rows.map((row) => [row.name, row.x, row.y, row.width, row.height, row.config.type]),
    [
      ["Count by category", 0, 0, 2, 2, "Bar Chart"],
      ["Largest", 6, 0, 2, 2, "Table"],
      ["Market total", 8, 0, 2, 2, "Card"],
      ["Per month", 2, 0, 2, 2, "Line Chart"],
      ["Share", 4, 0, 2, 2, "Pie Chart"],
    ],
  );

  // The card and the table read as the database computes them.
  const [[, market]] = await select(
    page,
    "select 1 as k, sum(amount) as v from transactions where account_id = ? and is_temporary = 0 and payee = 'Market'",
    [ACCOUNT],
  ).then((found) => found.map((row) => [row.k, row.v]));
  assert.equal(await cardText(page, "Market total"), String(market));
  const largest = await select(
    page,
    "select title, date, amount from transactions where account_id = ? and is_temporary = 0 order by amount limit 3",
    [ACCOUNT],
  );
  const expectedRows = await page.run(
    (found) =>
      found.map((row) => [
        row.title,
        new Date(row.date * 1000).toLocaleDateString("en-GB", { day: "2-digit", month: "short", year: "numeric" }),
        String(row.amount),
      ]),
    largest,
  );
  assert.deepEqual(await tableCells(page, "Largest"), expectedRows);

  // The edited bar chart: one bar per category ("N/A" last), each with its count.
  assert.equal(rows[0].config.aggregationOption, "Count");
  const byCategory = await totals(page, "categories.name", "count(*)");
  const naLast = [...byCategory.filter(([k]) => k !== "N/A"), ...byCategory.filter(([k]) => k === "N/A")];
  const barTips = await tooltips(page, "Count by category", ".recharts-bar-rectangle path");
  assert.deepEqual(
    barTips,
    await Promise.all(naLast.map(async ([label, sum]) => `${label}\nAmount\n${await shown(page, sum)}`)),
  );

  // The pie: one slice per category with the absolute sums, labelled in its legend.
  const pieTotals = await totals(page, "categories.name", "sum(abs(amount))");
  const pieExpected = [...pieTotals.filter(([k]) => k !== "N/A"), ...pieTotals.filter(([k]) => k === "N/A")];
  const legend = await page.run(() =>
    [...document.querySelectorAll('[data-slot="widget-card"]')]
      .find((card) => card.children[1]?.textContent === "Share")
      ?.querySelector(".recharts-legend-wrapper")
      ?.innerText.split("\n")
      .map((line) => line.trim())
      .filter((line) => line !== ""),
  );
  assert.deepEqual(legend, pieExpected.map(([label]) => label));
  const sliceTips = await tooltips(page, "Share", ".recharts-pie-sector path");
  assert.deepEqual(
    sliceTips,
    await Promise.all(pieExpected.map(async ([label, sum]) => `${label}\n${await shown(page, sum)}`)),
  );

  // The line chart draws its series as lines (its labels are thinned to what fits); its tooltip
  // keeps each series' name apart from its value.
  await waitFor(
    () =>
      page.run(
        () =>
          [...document.querySelectorAll('[data-slot="widget-card"]')]
            .find((card) => card.children[1]?.textContent === "Per month")
            ?.querySelector(".recharts-line-curve") != null,
      ),
    15_000,
    "the line of Per month",
  );
  const [lineTip] = await tooltips(page, "Per month", ".recharts-cartesian-grid");
  assert.match(lineTip, new RegExp(LONG_NAME));
  const gaps = await page.run(() =>
    [
      ...[...document.querySelectorAll('[data-slot="widget-card"]')]
        .find((card) => card.children[1]?.textContent === "Per month")
        .querySelectorAll(".recharts-tooltip-wrapper .font-mono"),
    ].map((value) => {
      const name = value.previousElementSibling;
      const mark = value.parentElement.previousElementSibling;
      return [
        name.textContent,
        value.getBoundingClientRect().left - name.getBoundingClientRect().right,
        mark.getBoundingClientRect().top - name.getBoundingClientRect().top,
      ];
    }),
  );
  assert.equal(gaps.length, 3);
  for (const [name, gap, markOffset] of gaps) {
    assert.ok(gap >= 15, `${name} stands ${gap} px from its value`);
    // The box takes the width of its lines: none wraps, and each series' mark stands beside its name.
    assert.ok(Math.abs(markOffset) < 2, `${name}'s mark is ${markOffset} px off its line`);
  }

  // Deleting needs no confirmation.
  await withToast(page, "Widget has been deleted", () => widgetMenu(page, "Per month", "Delete"));
  await waitFor(() => page.run(() => !document.body.innerText.includes("Per month")), 15_000, "the card to go");
  assert.deepEqual(
    storedWidgets(world, ACCOUNT).map((row) => row.name),
    ["Count by category", "Largest", "Market total", "Share"],
  );
});
