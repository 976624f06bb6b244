import assert from "node:assert/strict";
import { execFile, spawn, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, realpathSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { createWorld, exe, sleep, test, waitFor, withTimeout } from "../support/harness.mjs";

const signIn = "pirm://auth#access_token=x&expires_in=3599&state=s";
// A fragment (where the sign-in's token travels) is never written out.
const line = (argv) =>
  `a new app instance was opened with [${argv.map((a) => JSON.stringify(a.replace(/#.*/s, "#<hidden>"))).join(", ")}] and the deep link event was already triggered\n`;

/** Makes the page keep every "deep-link://new-url" event it receives, in order. */
function listenForDeepLinks(page) {
  return page.run(async () => {
    window.deepLinks = [];
    const internals = window.__PIRM_INTERNALS__;
    const handler = internals.registerCallback((message) => window.deepLinks.push(message));
    await internals.invoke("plugin:event|listen", { event: "deep-link://new-url", handler });
  });
}

const receivedLinks = (page) => page.run(() => window.deepLinks.map((e) => [e.event, e.payload]));
const currentLink = (page) => page.run(() => window.__PIRM_INTERNALS__.invoke("plugin:deep-link|get_current", {}));

/**
 * Waits for `check` while the program runs: a program that ends first fails the wait at once, with
 * what it wrote on standard error.
 */
function whileRunning(child, errors, check, what) {
  return waitFor(
    () => {
      if (child.exitCode !== null || child.signalCode !== null)
        throw new Error(`the program ended (${child.exitCode ?? child.signalCode}) before ${what}: ${errors() || "nothing said"}`);
      return check();
    },
    15_000,
    what,
  );
}

/** A later launch, which must hand over and end with status 0 without a word of its own. */
async function handOver(world, args, options) {
  const later = world.launch(args, options);
  const ended = await withTimeout(later.exited, 15_000, `the launch with ${JSON.stringify(args)} to end`);
  assert.deepEqual(ended, { code: 0, signal: null });
  assert.equal(later.stdout + later.stderr, "");
}

test("a later launch with a link hands it to the running page and ends with status 0", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  await listenForDeepLinks(page);
  assert.equal(await currentLink(page), null);

  await handOver(world, [signIn]);
  const events = await waitFor(async () => (await receivedLinks(page)).length > 0 && receivedLinks(page), 10_000, "the event");
  assert.deepEqual(events, [["deep-link://new-url", [signIn]]]);
  assert.deepEqual(await currentLink(page), [signIn]);
  assert.equal(world.drivenStdout(), line([exe, signIn]));
});

test("only a launch whose one argument is a link of the scheme sends the event", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive();
  await page.ready();
  await listenForDeepLinks(page);

  const launches = [
    { args: [], link: null },
    { args: [signIn, "--second"], link: null },
    { args: ["https://example.com/#access_token=x"], link: null },
    // Handed over as two arguments, split at the "|".
    { args: ["pirm://auth#state=a|b"], argv: [exe, "pirm://auth#state=a", "b"], link: null },
    { args: ["PIRM://auth#access_token=y%20z&state=s"], link: "pirm://auth#access_token=y%20z&state=s" },
  ];
  let expectedStdout = "";
  for (const launch of launches) {
    await handOver(world, launch.args);
    expectedStdout += line(launch.argv ?? [exe, ...launch.args]);
    // The hand-over is synchronous: the running instance has written its line when the launch ends.
    assert.equal(world.drivenStdout(), expectedStdout);
  }
  // Events keep their order, so once the last one is there every earlier one would be too.
  const events = await waitFor(async () => (await receivedLinks(page)).length > 0 && receivedLinks(page), 10_000, "the event");
  assert.deepEqual(events, [["deep-link://new-url", ["pirm://auth#access_token=y%20z&state=s"]]]);
  assert.deepEqual(await currentLink(page), ["pirm://auth#access_token=y%20z&state=s"]);
});

test("a first launch with a link starts the program with it as the current link and no event", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const page = await world.drive({ args: [signIn] });
  await page.ready();
  await listenForDeepLinks(page);

  assert.deepEqual(await currentLink(page), [signIn]);
  // A hand-over afterwards arrives; the launch's own link, sent before the page existed, never does.
  await handOver(world, ["pirm://after"]);
  await waitFor(async () => (await receivedLinks(page)).length > 0, 10_000, "the later event");
  assert.deepEqual(await receivedLinks(page), [["deep-link://new-url", ["pirm://after"]]]);
  assert.equal(world.drivenStdout(), line([exe, "pirm://after"]));
});

test("every start registers the running executable as the scheme's handler", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const entry = join(world.folders.XDG_DATA_HOME, "applications", "com.user.pirm.desktop");
  const execLine = () => readFileSync(entry, "utf8").match(/^Exec=(.*)$/m)?.[1];

  // Started through a link to it, from a copy in another folder, and through the link again.
  const elsewhere = join(world.root, "elsewhere");
  mkdirSync(elsewhere);
  const copy = join(elsewhere, "pirm");
  copyFileSync(exe, copy);
  const linked = join(world.root, "pirm-link");
  symlinkSync(exe, linked);
  const starts = [
    { program: linked, named: realpathSync(exe) },
    { program: copy, named: copy },
    { program: linked, named: realpathSync(exe) },
  ];
  for (const { program, named } of starts) {
    const run = spawn(program, [], { env: world.env, stdio: ["ignore", "ignore", "pipe"] });
    t.after(() => run.exitCode === null && run.kill("SIGKILL"));
    let errors = "";
    run.stderr.on("data", (chunk) => (errors += chunk));
    const ended = new Promise((done) => run.once("exit", done));
    await whileRunning(
      run,
      () => errors,
      () => {
        try {
          return execLine() === `"${named}" %u`;
        } catch {
          return false;
        }
      },
      `the desktop entry to name ${named}`,
    ).catch((error) => {
      throw new Error(`${error.message}; the program said: ${errors || "nothing"}`);
    });
    await world.probe("close", run.pid);
    await withTimeout(ended, 15_000, "the program to end");
  }

  const entryText = readFileSync(entry, "utf8");
  assert.match(entryText, /^MimeType=x-scheme-handler\/pirm;$/m);
  const { stdout } = await promisify(execFile)("xdg-mime", ["query", "default", "x-scheme-handler/pirm"], {
    env: world.env,
  });
  assert.equal(stdout.trim(), "com.user.pirm.desktop");
  assert.match(
    readFileSync(join(world.folders.XDG_CONFIG_HOME, "mimeapps.list"), "utf8"),
    /^\[Default Applications\]\nx-scheme-handler\/pirm=com\.user\.pirm\.desktop$/m,
  );
});

test("of two launches a few milliseconds apart, one runs with its window and the other hands over", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const gaps = [0, 0, 1, 2, 3, 4, 5, 6, 8, 10, 15, 20];
  for (const [index, gap] of gaps.entries()) {
    // Each pair starts as on a fresh logon: a runtime folder without a lock or a socket.
    world.env.XDG_RUNTIME_DIR = join(world.root, `runtime-${index}`);
    mkdirSync(world.env.XDG_RUNTIME_DIR, { mode: 0o700 });
    const pair = [world.launch()];
    if (gap > 0) await sleep(gap);
    pair.push(world.launch());
    const what = `pair ${index}, ${gap} ms apart`;
    const first = await withTimeout(
      Promise.race(pair.map((run, at) => run.exited.then(() => at))),
      15_000,
      `one launch of ${what} to hand over and end`,
    );
    const [later, running] = [pair[first], pair[1 - first]];
    assert.deepEqual(await later.exited, { code: 0, signal: null }, `${what}: ${later.stderr}`);
    assert.equal(later.stdout + later.stderr, "", what);
    const window = JSON.parse(await world.probe("describe", running.child.pid));
    assert.equal(window.title, "pirm", what);
    assert.equal(running.child.exitCode, null, `${what}: the instance runs on`);
    await waitFor(() => running.stdout.includes("a new app instance was opened with"), 10_000, `${what}: the hand-over`);
    await world.probe("close", running.child.pid);
    assert.deepEqual(await withTimeout(running.exited, 15_000, `${what}: the instance to end`), { code: 0, signal: null });
  }
});

test("a launch hands over to the running instance however long the runtime folder's path", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  // Far longer than the 107 bytes a socket's address holds.
  const deep = join(world.root, "a-folder-with-a-long-name-".repeat(6));
  const cases = [
    { name: "a long XDG_RUNTIME_DIR", made: join(deep, "runtime"), env: { XDG_RUNTIME_DIR: join(deep, "runtime") } },
    {
      // The runtime folder falls back to the cache folder in the home folder.
      name: "no XDG_RUNTIME_DIR nor XDG_CACHE_HOME, and a long home",
      made: join(deep, "home"),
      env: { XDG_RUNTIME_DIR: undefined, XDG_CACHE_HOME: undefined, HOME: join(deep, "home") },
      runtime: join(deep, "home", ".cache"),
    },
  ];
  for (const { name, made, env, runtime = made } of cases) {
    mkdirSync(made, { recursive: true, mode: 0o700 });
    const first = world.launch([], { env });
    await world.probe("describe", first.child.pid);
    await handOver(world, [signIn], { env });
    const handedOver = () => first.stdout === line([exe, signIn]);
    await whileRunning(first.child, () => first.stderr, handedOver, `${name}: the hand-over`);
    assert.ok(existsSync(join(runtime, "com.user.pirm-sic.sock")), name);
    assert.doesNotMatch(first.stderr, /single instance/, name);
    await world.probe("close", first.child.pid);
    const ended = await withTimeout(first.exited, 15_000, `${name}: the instance to end`);
    assert.deepEqual(ended, { code: 0, signal: null }, name);
  }
});

test("a launch that finds the lock held by an instance that never listens ends with 101 and says why", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  // An instance that has taken its lock and never opens its socket.
  const lock = join(world.folders.XDG_RUNTIME_DIR, "com.user.pirm-sim.lock");
  const holder = spawn("flock", ["--nonblock", lock, "sleep", "60"], { stdio: "ignore" });
  t.after(() => holder.kill("SIGKILL"));
  await waitFor(() => spawnSync("flock", ["--nonblock", lock, "true"]).status !== 0, 5_000, "the lock to be held");

  const program = world.launch([signIn]);
  const ended = await withTimeout(program.exited, 30_000, "the launch to give up");
  assert.deepEqual(ended, { code: 101, signal: null });
  assert.match(program.stderr, /the running instance did not listen for this launch within 10 s/);
});

test("a start whose links cannot be registered says so on standard error and runs on", async (t) => {
  const cases = [
    {
      name: "mimeapps.list linked into a read-only file system",
      prepare: (world) => symlinkSync("/proc/version", join(world.folders.XDG_CONFIG_HOME, "mimeapps.list")),
      names: /mimeapps\.list|\/proc\/version/,
    },
    {
      name: "a folder in place of mimeapps.list",
      prepare: (world) => mkdirSync(join(world.folders.XDG_CONFIG_HOME, "mimeapps.list")),
      names: /mimeapps\.list/,
    },
    {
      name: "a file in place of the desktop entries' folder",
      prepare: (world) => writeFileSync(join(world.folders.XDG_DATA_HOME, "applications"), ""),
      names: /applications/,
    },
  ];
  for (const { name, prepare, names } of cases) {
    await t.test(name, async (t) => {
      const world = await createWorld();
      t.after(() => world.close());
      prepare(world);
      const program = world.launch();
      await whileRunning(
        program.child,
        () => program.stderr,
        () => /cannot register this program as the handler of its links: .*\n/.test(program.stderr),
        "the failed registration to be reported",
      );
      assert.match(program.stderr, names);
      // A program that had ended its start-up would have no window left to close.
      await world.probe("close", program.child.pid);
      const ended = await withTimeout(program.exited, 15_000, "the program to end");
      assert.deepEqual(ended, { code: 0, signal: null }, program.stderr);
      assert.doesNotMatch(program.stderr, /Failed to setup app/);
    });
  }
});

test("a launch that a stopped instance does not take ends with a failure and says why", async (t) => {
  const world = await createWorld();
  t.after(() => world.close());
  const first = world.launch();
  await world.probe("describe", first.child.pid);
  first.child.kill("SIGSTOP");
  t.after(() => first.child.kill("SIGCONT"));

  const later = world.launch([signIn]);
  const ended = await withTimeout(later.exited, 30_000, "the later launch to give up");
  assert.deepEqual(ended, { code: 101, signal: null });
  assert.match(later.stderr, /the running instance did not take this launch within 10 s/);
});
