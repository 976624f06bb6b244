import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { buildSetting, e2eExe } from "../support/google-standin.mjs";
import { createWorld, test, waitFor, withTimeout } from "../support/harness.mjs";
import { reach, startOpenServer } from "../support/page-network.mjs";
import { leaveCalls, leftCalls, prepareTable, writeAndRead } from "../support/left-calls.mjs";
import { insertAccount, select } from "../support/records.mjs";
import { waitForText } from "../support/window-ui.mjs";

/** The live processes the program started, with their names. */
function childProcesses(pid) {
  const children = readdirSync(`/proc/${pid}/task`).flatMap((task) => {
    try {
      return readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number);
    } catch {
      return []; // the thread ended meanwhile
    }
  });
  return children.flatMap((child) => {
    try {
      // "pid (name) state ...": a process that ended and was not yet reaped is a zombie (Z).
      const [, name, state] = readFileSync(`/proc/${child}/stat`, "utf8").match(/^\d+ \((.*)\) (\S)/);
      return state === "Z" ? [] : [{ pid: child, name }];
    } catch {
      return []; // ended meanwhile
    }
  });
}

/** The one web process of the program's page (the kernel cuts its name to 15 characters). */
function webProcess(program) {
  const found = childProcesses(program.child.pid).filter((child) => child.name === "WebKitWebProces");
  assert.equal(found.length, 1, `one web process among ${JSON.stringify(childProcesses(program.child.pid))}`);
  return found[0].pid;
}

/** Kills the page's web process; once the program started another, answers a session with it. */
async function killWebProcess(program) {
  const killed = webProcess(program);
  process.kill(killed, "SIGKILL");
  await waitFor(
    () => childProcesses(program.child.pid).some((child) => child.name === "WebKitWebProces" && child.pid !== killed),
    15_000,
    "a new web process",
  );
  // The page's WebDriver session went with the process that ran it.
  return program.session();
}

const linesWith = (text, part) => text.split("\n").filter((line) => line.includes(part));

test("a page whose web process dies is loaded again, until it died three times within a minute", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const otherUrl = await startOpenServer(t);
  const program = await world.launchAttached();
  let page = await program.session();
  await page.ready();
  // The page loads its database before it renders; until then selects are refused.
  await waitFor(
    () => select(page, "select 1 as one").then(() => true, () => false),
    20_000,
    "the page to load the database",
  );
  await insertAccount(page, "acc-1", "Kept", "EUR");

  const reloaded = "ended: its web process crashed; the page is loaded again";
  for (const crash of [1, 2]) {
    page = await killWebProcess(program);
    const stored = await waitFor(
      () => select(page, "select id, name from accounts").catch(() => undefined),
      20_000,
      `the page to answer the bridge after crash ${crash}`,
    );
    assert.deepEqual(stored, [{ id: "acc-1", name: "Kept" }]);
    assert.equal(await reach(page, otherUrl), "blocked", "the new process's page has its network limited too");
    assert.equal(linesWith(program.stderr, reloaded).length, crash);
  }

  page = await killWebProcess(program);
  await waitFor(
    () => page.run(() => document.body.innerText.includes("The page stopped")),
    20_000,
    "the window to say that the page stopped",
  );

  // Once stopped, a process that ends is not replaced: nothing is loaded again.
  process.kill(webProcess(program), "SIGKILL");
  await waitFor(() => program.stderr.includes("had stopped already"), 15_000, "the program to note the end");
  assert.deepEqual(program.stderr.split("\n").filter(Boolean), [
    `the page of window "main" ${reloaded}`,
    `the page of window "main" ${reloaded}`,
    'the page of window "main" ended: its web process crashed; that is three times within a minute, so the page ' +
      "is not loaded again and the window says it stopped",
    'the page of window "main" ended: its web process crashed; the page had stopped already',
  ]);
  assert.equal(program.child.exitCode, null, "the program runs on");

  await world.probe("close", program.child.pid);
  const ended = await withTimeout(program.exited, 15_000, "the program to end after its window closed");
  assert.deepEqual(ended, { code: 0, signal: null });
});

test("the calls of a page whose web process died hold neither the page loaded again nor its writes", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const program = await world.launchAttached();
  let page = await program.session();
  await page.ready();
  await prepareTable(page);
  await leaveCalls(page, leftCalls["execute first"]);

  page = await killWebProcess(program);
  await page.ready();
  await waitForText(page, "Select an account to get started");
  assert.deepEqual(await writeAndRead(page), [{ n: "new page" }]);

  await world.probe("close", program.child.pid);
  const ended = await withTimeout(program.exited, 15_000, "the program to end after its window closed");
  assert.deepEqual(ended, { code: 0, signal: null });
});

test("a page that takes more memory than its web process may use is ended and loaded again", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const limit = Number(buildSetting("PIRM_E2E_WEB_PROCESS_MEMORY_LIMIT_MB"));
  const program = await world.launchAttached({ program: e2eExe });
  let page = await program.session();
  await page.ready();

  // The page takes memory 64 MiB at a time (written, so that it is really used) until it holds
  // half a gigabyte past the limit, and keeps it.
  await page.run((mib) => {
    window.held = [];
    const take = () => {
      if (window.held.length * 64 >= mib) return;
      window.held.push(new Uint8Array(64 << 20).fill(1));
      setTimeout(take, 0);
    };
    take();
  }, limit + 512);
  await waitFor(() => program.stderr.includes("ended:"), 60_000, "the program to note the end of the web process");
  // WebKit says what it measured on a line of its own.
  assert.deepEqual(linesWith(program.stderr, "the page of window"), [
    'the page of window "main" ended: its web process exceeded its memory limit; the page is loaded again',
  ]);

  page = await program.session();
  await page.ready();
  assert.deepEqual(
    await page.run(async () => [window.held, await window.__PIRM_INTERNALS__.invoke("plugin:app|version")]),
    [null, "0.1.0"],
    "a new page, without what the old one held, answers the bridge",
  );
  await world.probe("close", program.child.pid);
  const ended = await withTimeout(program.exited, 15_000, "the program to end after its window closed");
  assert.deepEqual(ended, { code: 0, signal: null });
});
