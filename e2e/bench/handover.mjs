// The hand-over of a deep link from a later launch to the running program, end to end: the time
// from the later launch's exec to its exit, and to the "deep-link://new-url" event's arrival in
// the running page. Usage: node bench/handover.mjs [runs]   (PIRM_EXE names the program)
import { spawn } from "node:child_process";
import { performance } from "node:perf_hooks";
import { createWorld, waitFor, withTimeout } from "../support/harness.mjs";

const runs = Number(process.argv[2] ?? 20);
const now = () => performance.timeOrigin + performance.now(); // epoch milliseconds, as the page's clock

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  const mean = sorted.reduce((sum, t) => sum + t, 0) / sorted.length;
  return [median, mean, sorted[0], sorted.at(-1)].map((t) => t.toFixed(1).padStart(10)).join(" ");
}

const world = await createWorld();
try {
  const page = await world.drive();
  await page.ready();
  await page.run(async () => {
    window.arrivals = [];
    const internals = window.__PIRM_INTERNALS__;
    const handler = internals.registerCallback((message) =>
      window.arrivals.push({ url: message.payload[0], at: performance.timeOrigin + performance.now() }),
    );
    await internals.invoke("plugin:event|listen", { event: "deep-link://new-url", handler });
  });

  const toExit = [];
  const toEvent = [];
  // The first rounds warm the caches and are not counted.
  for (let round = -3; round < runs; round++) {
    const url = `pirm://auth#access_token=bench${round}&expires_in=3599&state=s`;
    const started = now();
    const later = spawn(world.env.PIRM_EXE, [url], { env: world.env, stdio: "ignore" });
    const code = await withTimeout(new Promise((done) => later.once("exit", done)), 15_000, "the later launch");
    const exited = now();
    if (code !== 0) throw new Error(`the later launch ended with status ${code}`);
    const arrival = await waitFor(
      () => page.run((u) => window.arrivals.find((a) => a.url === u), url),
      10_000,
      "the event in the page",
    );
    if (round >= 0) {
      toExit.push(exited - started);
      toEvent.push(arrival.at - started);
    }
  }
  console.log(`deep-link hand-over, ${runs} runs (ms)       median       mean        min        max`);
  console.log(`exec of the later launch to its exit    ${summary(toExit)}`);
  console.log(`exec of the later launch to the event   ${summary(toEvent)}`);
} finally {
  await world.close();
}
