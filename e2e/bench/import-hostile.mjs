// The import's refusal of a workbook of 1.6 MB whose sheet unpacks to 1.5 GiB, end to end in the
// real window: the peak resident memory (VmHWM) of the page's web process, and the time from the
// sheet's choice to the refusal on screen. Once with a sheet entry that declares its size, refused
// before anything is inflated, and once with one that declares 4 kB, inflated until it passes the
// bound. Each run starts a fresh program, so each peak is the refusal's own; beside it, the peak
// of the same program up to the choice of the file.
// Usage: node bench/import-hostile.mjs [runs]   (PIRM_EXE names the program)
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { createWorld, waitFor } from "../support/harness.mjs";
import { deflatedSpacesSheet, writeHostileWorkbook } from "../support/hostile-workbook.mjs";
import { choose, chooseFile, openImport } from "../support/import-ui.mjs";
import { insertAccount } from "../support/records.mjs";
import { waitForText } from "../support/window-ui.mjs";
import { median, peaks } from "./measure.mjs";

const runs = Number(process.argv[2] ?? 3);
const REFUSAL = "The file is too large to import";

const sheet = await deflatedSpacesSheet(1.5 * 2 ** 30);
const VARIANTS = { "declares 1.5 GiB": sheet.size, "declares 4 kB": 4096 };
const results = new Map(Object.keys(VARIANTS).map((name) => [name, { times: [], before: [], after: [] }]));

for (let run = 0; run < runs; run++) {
  for (const [name, declared] of Object.entries(VARIANTS)) {
    const world = await createWorld();
    try {
      const file = join(world.root, "files", "hostile.xlsx");
      mkdirSync(join(world.root, "files"));
      writeHostileWorkbook(file, sheet, declared);
      const page = await world.drive();
      await page.ready();
      await waitForText(page, "Select an account to get started");
      await insertAccount(page, "benchaccount000000000001", "Bench", "EUR");
      await openImport(page);
      await choose(page, "Account", "Bench (EUR)");
      await chooseFile(page, file);
      const pid = Number(readFileSync(join(world.root, "pid"), "utf8"));
      // Timed in the page: from the sheet select showing the chosen sheet to the refusal.
      await page.run((refusal) => {
        window.benchTiming = { started: 0, ended: 0 };
        new MutationObserver((_, observer) => {
          const sheet = document.evaluate(
            '//label[normalize-space()="Sheet"]/following::button[@role="combobox"][1]',
            document,
            null,
            XPathResult.FIRST_ORDERED_NODE_TYPE,
            null,
          ).singleNodeValue;
          if (!window.benchTiming.started && sheet?.textContent.trim() === "Data") {
            window.benchTiming.started = performance.now();
          }
          if (document.body.innerText.includes(refusal)) {
            window.benchTiming.ended = performance.now();
            observer.disconnect();
          }
        }).observe(document.body, { childList: true, subtree: true, characterData: true });
      }, REFUSAL);
      const before = peaks(pid);
      await choose(page, "Sheet", "Data");
      const time = await waitFor(
        () => page.run(() => window.benchTiming.ended && window.benchTiming.ended - window.benchTiming.started),
        120_000,
        "the refusal",
      );
      const { times, before: befores, after } = results.get(name);
      times.push(time);
      befores.push(before.web);
      after.push(peaks(pid).web);
    } finally {
      await world.close();
    }
  }
}

for (const [name, { times, before, after }] of results) {
  console.log(
    `sheet of 1.5 GiB that ${name}, ${runs} runs: choice to refusal median ${median(times).toFixed(0)} ms (max ${Math.max(...times).toFixed(0)}); web process peak resident median ${median(after).toFixed(0)} MiB (max ${Math.max(...after).toFixed(0)}), ${median(before).toFixed(0)} MiB before the sheet's choice`,
  );
}
