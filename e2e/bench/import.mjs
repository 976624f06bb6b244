// The spreadsheet import of 10,000, 50,000 and 400,000 rows, end to end in the real window: the
// time from the press of the mapping's "Confirm" to the review, and from the press of the review's
// "Confirm" to the success toast. The floor, measured in the same world right after, is the write
// alone: one "plugin:sql|batch" from the page holding the same deletion and as many plain
// multi-row inserts of the same rows, without any import work.
// Usage: node bench/import.mjs [runs] [rows ...]   (PIRM_EXE names the program)
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { createWorld, waitFor } from "../support/harness.mjs";
import { choose, chooseFile, mapColumns, openImport, openReview, reviewConfirm, writeSheet } from "../support/import-ui.mjs";
import { insertAccount } from "../support/records.mjs";
import { waitForText } from "../support/window-ui.mjs";
import { timeClickToText } from "./measure.mjs";

const runs = Number(process.argv[2] ?? 3);
const SIZES = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [10_000, 50_000, 400_000];
const ACCOUNT = "benchaccount000000000001";
const SUCCESS = "Data has been imported successfully.";

/** Times the write alone: the deletion and plain inserts of `rows` rows, in one batch call. */
function floor(page, rows) {
  return page.run(
    async (rows, account) => {
      const statements = [{ query: 'delete from "transactions" where "account_id" = ?', values: [account] }];
      for (let first = 0; first < rows; first += 2730) {
        const count = Math.min(2730, rows - first);
        const values = [];
        for (let i = first; i < first + count; i++) {
          const day = 1_700_000_000 + Math.floor(i / 20) * 86_400;
          values.push(`floor${i}`, `Row ${i}`, null, day, null, 0, -1.5, -1.5 * (i + 1), i % 20, null, null, account);
        }
        statements.push({
          query: `insert into "transactions" ("id", "title", "description", "date", "payee", "is_temporary", "amount", "balance", "order", "category_id", "sub_category_id", "account_id") values ${Array(count).fill("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").join(", ")}`,
          values,
        });
      }
      const started = performance.now();
      await window.__PIRM_INTERNALS__.invoke("plugin:sql|batch", { db: "sqlite:app.db", statements });
      return performance.now() - started;
    },
    rows,
    ACCOUNT,
  );
}

const results = new Map(SIZES.map((size) => [size, { reviews: [], imports: [], floors: [] }]));
for (let run = 0; run < runs; run++) {
  for (const size of SIZES) {
    const world = await createWorld();
    world.env.MESA_SHADER_CACHE_DISABLE = "true";
    try {
      const folder = join(world.root, "files");
      mkdirSync(folder);
      const rows = [["Title", "Date", "Amount", "Category"]];
      for (let i = 0; i < size; i++) {
        rows.push([`Row ${i}`, new Date(Date.UTC(2023, 0, 1) + Math.floor(i / 20) * 86_400_000), -1.5, `Category ${i % 30}`]);
      }
      const file = await writeSheet(folder, "bench.xlsx", rows, (sheet) => (sheet.getColumn(2).numFmt = "mm-dd-yy"));
      const page = await world.drive();
      await page.ready();
      await waitForText(page, "Select an account to get started");
      await insertAccount(page, ACCOUNT, "Bench", "EUR");
      await openImport(page);
      await choose(page, "Account", "Bench (EUR)");
      await chooseFile(page, file);
      await waitFor(
        () =>
          page
            .run(
              () =>
                document.body.innerText.includes("Select a sheet") &&
                !document.querySelector('[aria-label="Reading the workbook"]'),
            )
            .catch(() => false), // the page is busy reading
        300_000,
        "the workbook to be read",
      );
      await choose(page, "Sheet", "Data");
      await mapColumns(page, { Title: "Title (A1)", Date: "Date (B1)", Amount: "Amount (C1)", Category: "Category (D1)" });
      const reviewed = await timeClickToText(page, "Rows Detected");
      await openReview(page, 300_000);
      results.get(size).reviews.push(await reviewed(300_000, "the review"));
      const ended = await timeClickToText(page, SUCCESS);
      // Clicked from a script that has answered by then: the import keeps the page busy, and a driver's
      // press waits for the page to be idle again.
      await page.run((path) => {
        const button = document.evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
        setTimeout(() => button.click(), 500);
      }, reviewConfirm);
      const time = await ended(300_000, "the import to end");
      results.get(size).imports.push(time);
      results.get(size).floors.push(await floor(page, size));
    } finally {
      await world.close();
    }
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const spread = (times) =>
  `median ${median(times).toFixed(0)} ms (min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`;
for (const [size, { reviews, imports, floors }] of results) {
  console.log(
    `import of ${size} rows, ${runs} runs: Confirm to review ${spread(reviews)}; Confirm to toast ${spread(imports)}; the write alone median ${median(floors).toFixed(0)} ms`,
  );
}
