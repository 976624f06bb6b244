// Each kind of widget's load over an account of 100,000 transactions, through the host's SQL
// service (`PIRM_SQL_SERVICE=…/pirm-sql-lines npx vitest bench --run dashboard`). The floor is a
// plain scan of the account's amounts in the same run. The statement log is silenced: writing
// the lines would measure the terminal.
import { createId } from "@paralleldrive/cuid2";
import { and, eq, sql } from "drizzle-orm";
import { afterAll, bench, vi } from "vitest";
import { categories, subCategories, transactions } from "@/storage/schema";
import { describeWithSqlService } from "@/storage/testing/sql-service";
import {
  startWidgetFixture,
  type WidgetFixture,
} from "./testing/widget-fixture";
import {
  loadCardData,
  loadPieData,
  loadSeriesData,
  loadTableData,
} from "./widget-statements";
import type {
  BarChartConfig,
  CardConfig,
  LineChartConfig,
  PieChartConfig,
  TableConfig,
} from "./widget.type";

const SIZE = 100_000;
const PER_DAY = 7;
// The service takes at most 32766 bound values per statement; a transaction binds 12.
const ROWS_PER_INSERT = 2730;
const CATEGORIES = 8;
const PAYEES = 40;

let fixture: WidgetFixture;
let accountId: string;

/** Stores `SIZE` transactions, seven a day, spread over categories, sub-categories and payees. */
async function fillAccount() {
  const categoryIds = Array.from({ length: CATEGORIES }, () => createId());
  const subCategoryIds = categoryIds.map(() => [createId(), createId()]);
  await fixture.db
    .insert(categories)
    .values(
      categoryIds.map((id, n) => ({ id, name: `Category ${n}`, accountId })),
    );
  await fixture.db.insert(subCategories).values(
    subCategoryIds.flatMap((ids, n) =>
      ids.map((id, m) => ({
        id,
        name: `Sub ${n}.${m}`,
        categoryId: categoryIds[n],
        accountId,
      })),
    ),
  );
  let balance = 0;
  let batch: (typeof transactions.$inferInsert)[] = [];
  for (let n = 0; n < SIZE; n++) {
    const amount = (((n * 7919) % 20001) - 10000) / 100;
    balance += amount;
    const category = n % (CATEGORIES + 1); // one in nine has no category
    batch.push({
      title: `t${n % 500}`,
      date: new Date(1990, 0, 1 + Math.floor(n / PER_DAY)),
      payee: n % 5 === 0 ? null : `payee ${n % PAYEES}`,
      amount,
      balance,
      order: n % PER_DAY,
      categoryId: categoryIds[category] ?? null,
      subCategoryId:
        category < CATEGORIES && n % 3 !== 0
          ? subCategoryIds[category][n % 2]
          : null,
      accountId,
    });
    if (batch.length === ROWS_PER_INSERT || n === SIZE - 1) {
      await fixture.db.insert(transactions).values(batch);
      batch = [];
    }
  }
}

// The benchmark runner warms every task up before it runs the suite's hooks, so each task's setup
// waits for the one filled account instead.
let filling: Promise<void> | undefined;
function prepare(): Promise<void> {
  filling ??= (async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    fixture = await startWidgetFixture();
    accountId = await fixture.newAccount();
    await fillAccount();
  })();
  return filling;
}

const bar: BarChartConfig = {
  type: "Bar Chart",
  filters: [],
  convertToAbsolute: false,
  xAxis: "Month",
  aggregationOption: "Sum",
  groupBy: { field: "Category", isStacked: true },
  sortBy: "Ascending",
  limit: 0,
};
const line: LineChartConfig = {
  type: "Line Chart",
  filters: [],
  convertToAbsolute: true,
  xAxis: "Date",
  aggregationOption: "Average",
  groupBy: null,
  sortBy: "Ascending",
  limit: 0,
};
const pie: PieChartConfig = {
  type: "Pie Chart",
  filters: [
    {
      field: "Payee",
      operator: "Includes",
      value: "%payee 1%",
      reverseFilter: false,
    },
  ],
  convertToAbsolute: false,
  aggregationOption: "Count",
  groupByField: "Subcategory",
  sortBy: "Descending",
  limit: 0,
};
const groupedTable: TableConfig = {
  type: "Table",
  filters: [],
  convertToAbsolute: false,
  tableColumns: [
    { column: "Category" },
    { column: "Count" },
    { column: "Sum" },
  ],
  groupByColumns: [{ column: "Category" }],
  sortByColumns: [{ column: "Sum", order: "Descending" }],
  limit: 0,
};
const rowsTable: TableConfig = {
  type: "Table",
  filters: [],
  convertToAbsolute: false,
  tableColumns: [
    { column: "Date" },
    { column: "Title" },
    { column: "Category" },
    { column: "Amount" },
  ],
  groupByColumns: [],
  sortByColumns: [{ column: "Date", order: "Descending" }],
  limit: 0,
};
const card: CardConfig = {
  type: "Card",
  filters: [],
  convertToAbsolute: false,
  displayValue: "Sum",
  sortByColumns: [],
};

describeWithSqlService("widgets over 100,000 transactions", () => {
  afterAll(async () => {
    vi.restoreAllMocks();
    await fixture?.service.stop();
  });

  const timed = (load: () => PromiseLike<unknown>) => async () => {
    await load();
  };
  const options = {
    time: 0,
    iterations: 15,
    warmupTime: 0,
    warmupIterations: 2,
    setup: prepare,
  };

  bench(
    "floor: a plain scan summing the account's amounts",
    timed(() =>
      fixture.db
        .select({ sum: sql`sum(${transactions.amount})` })
        .from(transactions)
        .where(
          and(
            eq(transactions.accountId, accountId),
            eq(transactions.isTemporary, false),
          ),
        ),
    ),
    options,
  );
  bench(
    "bar chart: sum by month, one series per category",
    timed(() => loadSeriesData(fixture.db, accountId, bar)),
    options,
  );
  bench(
    "line chart: average of absolute amounts by day",
    timed(() => loadSeriesData(fixture.db, accountId, line)),
    options,
  );
  bench(
    "pie: count by sub-category, payees that include a text",
    timed(() => loadPieData(fixture.db, accountId, pie)),
    options,
  );
  bench(
    "table: count and sum by category",
    timed(() => loadTableData(fixture.db, accountId, groupedTable)),
    options,
  );
  bench(
    "table: every transaction, newest first",
    timed(() => loadTableData(fixture.db, accountId, rowsTable)),
    { ...options, iterations: 5 },
  );
  // The statement a loader sends, sent alone through the service: what the query builder's
  // mapping and the loader's shaping add on top of it.
  const alone = (load: () => Promise<unknown>) => {
    let statement = { sql: "", params: [] as unknown[] };
    return {
      run: timed(() =>
        fixture.service.invoke("plugin:sql|select", {
          db: "sqlite:app.db",
          query: statement.sql,
          values: statement.params,
        }),
      ),
      setup: async () => {
        await prepare();
        fixture.clear();
        await load();
        [statement] = fixture.sent;
      },
    };
  };
  const barAlone = alone(() => loadSeriesData(fixture.db, accountId, bar));
  bench("bar chart's statement alone", barAlone.run, {
    ...options,
    setup: barAlone.setup,
  });
  const rowsAlone = alone(() =>
    loadTableData(fixture.db, accountId, rowsTable),
  );
  bench("every transaction's statement alone", rowsAlone.run, {
    ...options,
    iterations: 5,
    setup: rowsAlone.setup,
  });
  bench(
    "card: the sum",
    timed(() => loadCardData(fixture.db, accountId, card)),
    options,
  );
});
