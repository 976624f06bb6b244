import assert from "node:assert/strict";
import { createWorld, test, waitFor, withTimeout } from "../support/harness.mjs";
import { leaveCalls, leftCalls, prepareTable, writeAndRead } from "../support/left-calls.mjs";
import { reach, startOpenServer } from "../support/page-network.mjs";
import { waitForText } from "../support/window-ui.mjs";

/**
 * A prefix that runs the program in a mount namespace of its own, after `setup` (shell commands)
 * mounted what the case needs over the world's folders; the mounts end with the program.
 */
function inMountNamespace(setup) {
  const user = process.getuid() === 0 ? [] : ["--user", "--map-root-user"];
  return ["unshare", ...user, "--mount", "--propagation", "private", "sh", "-ec", `${setup}\nexec "$@"`, "sh"];
}

const readOnly = (folder) => `mount --bind "${folder}" "${folder}"; mount -o remount,bind,ro "${folder}"`;
// A small file system, filled up: the writes that follow fail with ENOSPC.
const full = (folder) => `mount -t tmpfs -o size=64k tmpfs "${folder}"
if head -c 1048576 /dev/zero >"${folder}/filler" 2>/dev/null; then echo "${folder} did not fill up" >&2; exit 1; fi`;

test("the main window opens as configured and closing it ends the program with status 0", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const program = world.launch();

  const window = JSON.parse(await world.probe("describe", program.child.pid));
  assert.deepEqual(window, { title: "pirm", width: 800, height: 600, icons: [[32, 32]] });

  await world.probe("close", program.child.pid);
  const ended = await withTimeout(program.exited, 15_000, "the program to end after its window closed");
  assert.deepEqual(ended, { code: 0, signal: null });
  assert.equal(program.stderr, "");
  assert.equal(program.stdout, "");
});

test("without a display the program reports the failure and ends with status 101", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  delete world.env.DISPLAY;
  const program = world.launch();

  const ended = await withTimeout(program.exited, 15_000, "the program to give up");
  assert.deepEqual(ended, { code: 101, signal: null });
  assert.match(program.stderr, /^error while running pirm: .*display/m);
});

test("the calls a page left behind hold neither the next page, nor the exit, nor the next launch", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  await prepareTable(page);

  // A page leaves never-ending statements running and calls queued behind them, then a new page
  // replaces it: the new page shows itself and its own calls are answered; of the old page's
  // writes none stayed, and the queued ones never ran.
  for (const [order, calls] of Object.entries(leftCalls)) {
    await leaveCalls(page, calls);
    await page.open("/");
    await waitForText(page, "Select an account to get started");
    assert.deepEqual(await writeAndRead(page), [{ n: "new page" }], order);
  }

  // Closing the window while a statement runs ends the program all the same.
  await leaveCalls(page, leftCalls["batch first"]);
  await world.endSession();
  await waitFor(() => world.drivenStatus() !== undefined, 15_000, "the program to end after its window closed");
  assert.equal(world.drivenStatus(), 0);

  // The next launch is the first instance again and opens its window.
  const next = world.launch();
  const window = JSON.parse(await world.probe("describe", next.child.pid));
  assert.equal(window.title, "pirm");
  await world.probe("close", next.child.pid);
  assert.deepEqual(await withTimeout(next.exited, 15_000, "the next launch to end"), { code: 0, signal: null });
});

test("a data folder that takes no writes still opens the window; where nothing can be written, start-up ends with 101", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const { XDG_DATA_HOME: data, XDG_RUNTIME_DIR: runtime } = world.folders;
  const otherUrl = await startOpenServer(t);
  const rules = (folder) => `${folder}/com.user.pirm/content-rules`;

  // The network rules are compiled in the runtime folder instead; the page tells what fails.
  for (const [state, setup, refusal] of [
    ["read-only", readOnly(data), "Couldn't create app config dir"],
    ["full", full(data), "database or disk is full"],
  ]) {
    const program = await world.launchAttached({ prefix: inMountNamespace(setup) });
    const page = await program.session();
    await page.ready();
    assert.equal(await page.run(() => location.origin), "pirm-app://localhost", state);
    const loaded = await page.run(() =>
      window.__PIRM_INTERNALS__.invoke("plugin:sql|load", { db: "sqlite:app.db" }).then(() => "loaded", String),
    );
    assert.match(loaded, new RegExp(refusal), state);
    assert.equal(await reach(page, otherUrl), "blocked", `${state}: the rules from the runtime folder apply`);
    assert.ok(
      program.stderr.includes(
        `the web view's network rules could not be compiled in ${rules(data)} (Unspecified error during compile.); ` +
          `they are compiled in ${rules(runtime)} instead\n`,
      ),
      `${state}: ${program.stderr}`,
    );
    await world.probe("close", program.child.pid);
    const ended = await withTimeout(program.exited, 15_000, `the program to end after its window closed (${state})`);
    assert.deepEqual(ended, { code: 0, signal: null }, state);
  }

  // Neither folder takes the rules: no page is shown without them, and the launcher learns why.
  const nowhere = world.launch([], { prefix: inMountNamespace(`${readOnly(data)}\nmount -t tmpfs -o ro tmpfs "${runtime}"`) });
  const ended = await withTimeout(nowhere.exited, 15_000, "the program to give up");
  assert.deepEqual(ended, { code: 101, signal: null });
  const failure = "Unspecified error during compile.";
  assert.ok(
    nowhere.stderr.includes(
      `Failed to setup app: the web view's network rules could not be compiled in ${rules(data)} (${failure}), ` +
        `nor in ${rules(runtime)} (${failure})\n`,
    ),
    nowhere.stderr,
  );
});
