import assert from "node:assert/strict";
import { createWorld, sleep, test } from "../support/harness.mjs";

// Replies cross the host's threads on their way back to the page; under a steady stream of calls
// in bursts with pauses, every one must come back right and the program must keep running.
const kBursts = 30;
const kCallsPerBurst = 1000;

test("the bridge answers tens of thousands of calls from several services in bursts and pauses", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();

  await page.run(async () => {
    const bridge = window.__PIRM_INTERNALS__;
    await bridge.invoke("plugin:sql|load", { db: "sqlite:app.db" });
    await bridge.invoke("plugin:sql|execute", {
      db: "sqlite:app.db",
      query: "CREATE TABLE IF NOT EXISTS e2e_stress (burst, n)",
      values: [],
    });
  });

  let answered = 0;
  let written = 0;
  for (let burst = 0; burst < kBursts; burst++) {
    const outcome = await page.run(
      async (burst, calls) => {
        const bridge = window.__PIRM_INTERNALS__;
        const db = "sqlite:app.db";
        const checks = [];
        let writes = 0;
        for (let i = 0; i < calls; i++) {
          const n = burst * calls + i;
          switch (i % 6) {
            case 0:
              checks.push(
                bridge.invoke("plugin:sql|select", { db, query: "SELECT ? AS n", values: [n] })
                  .then((rows) => rows.length === 1 && rows[0].n === n),
              );
              break;
            case 1:
              writes++;
              checks.push(
                bridge.invoke("plugin:sql|execute", {
                  db,
                  query: "INSERT INTO e2e_stress VALUES (?, ?)",
                  values: [burst, n],
                }).then((changed) => changed[0] === 1),
              );
              break;
            case 2:
              writes++;
              checks.push(
                bridge.invoke("plugin:sql|batch", {
                  db,
                  statements: [
                    { query: "INSERT INTO e2e_stress VALUES (?, ?)", values: [burst, n] },
                    { query: "SELECT count(*) AS c FROM e2e_stress WHERE n = ?", values: [n] },
                  ],
                }).then((results) => results[1][0].c === 1),
              );
              break;
            case 3:
              checks.push(
                bridge.invoke("plugin:sql|select", { db, query: "SELEC ?", values: [n] }).then(
                  () => false,
                  (error) => String(error).includes("syntax error"),
                ),
              );
              break;
            case 4:
              checks.push(bridge.invoke("plugin:app|version").then((version) => typeof version === "string"));
              break;
            default:
              checks.push(
                bridge.invoke("plugin:path|join", { paths: ["/a", String(n)] }).then((path) => path === `/a/${n}`),
              );
          }
        }
        // Garbage while the replies come back, so that the page's collector runs among them.
        let garbage = 0;
        for (let round = 0; round < 20; round++) {
          garbage += Array.from({ length: 20000 }, (_, k) => ({ k })).length;
          await new Promise((done) => setTimeout(done, 0));
        }
        const results = await Promise.all(checks);
        return { right: results.filter(Boolean).length, writes, garbage };
      },
      burst,
      kCallsPerBurst,
    );
    assert.equal(outcome.right, kCallsPerBurst, `burst ${burst}: every call answered right`);
    answered += outcome.right;
    written += outcome.writes;
    // Pauses from none to about a second, so that replies also die while the loop is idle.
    await sleep((burst * 397) % 1100);
  }

  const stored = await page.run(async () => {
    const rows = await window.__PIRM_INTERNALS__.invoke("plugin:sql|select", {
      db: "sqlite:app.db",
      query: "SELECT count(*) AS c FROM e2e_stress",
      values: [],
    });
    return rows[0].c;
  });
  assert.equal(answered, kBursts * kCallsPerBurst);
  assert.equal(stored, written, "every write answered as done is stored");
  assert.equal(world.drivenStatus(), undefined, "the program is still running");
});
