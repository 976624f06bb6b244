// Runs the real program in a world of its own for each test: a virtual X display, a fresh HOME
// with its XDG folders, and (for tests that drive the page) a WebKitWebDriver on a port of its own.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { test as nodeTest } from "node:test";
import { fileURLToPath } from "node:url";
import { Capabilities, WebDriver } from "selenium-webdriver";
import http from "selenium-webdriver/http/index.js";

const here = dirname(fileURLToPath(import.meta.url));
export const repoRoot = resolve(here, "../..");
export const frontendDist = join(repoRoot, "frontend/dist");
export const exe = resolve(process.env.PIRM_EXE ?? join(repoRoot, "build/pirm"));
export const x11Probe = join(dirname(exe), "pirm_x11_probe");

/**
 * Limits are written as an idle machine needs them; the suite also runs beside builds and other
 * suites, which slow every step several times over. Each limit of `withTimeout` and `waitFor`
 * stretches by this factor. A limit only catches a hang: a step that succeeds never waits for it.
 */
export const PATIENCE = 3;

/** How long one test may take, its world's start and end included. */
export const TEST_LIMIT = 400_000;

/**
 * node:test's `test`, with a limit of its own for each test: node's --test-timeout bounds a
 * whole file, so a long file would be cut short whatever its tests took each.
 */
export function test(name, options, fn) {
  if (typeof options === "function") return nodeTest(name, { timeout: TEST_LIMIT }, options);
  return nodeTest(name, { timeout: TEST_LIMIT, ...options }, fn);
}

/** Every outside call of a test goes through here, so that a hang fails the test instead. */
export async function withTimeout(promise, ms, what) {
  const limit = ms * PATIENCE;
  // Made now, so that its stack names the step of the test that waited.
  const failure = new Error(`timed out after ${limit} ms: ${what}`);
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(failure), limit);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** Polls `check` until it answers something truthy. */
export async function waitFor(check, ms, what) {
  const limit = ms * PATIENCE;
  const deadline = Date.now() + limit;
  const failure = new Error(`gave up waiting after ${limit} ms: ${what}`);
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw failure;
    await sleep(50);
  }
}

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** A child process whose output is kept and whose end can be awaited. */
function track(child) {
  const run = { child, stdout: "", stderr: "" };
  child.stdout?.on("data", (chunk) => (run.stdout += chunk));
  child.stderr?.on("data", (chunk) => (run.stderr += chunk));
  run.exited = new Promise((done) => child.once("exit", (code, signal) => done({ code, signal })));
  return run;
}

function stop(run) {
  if (run && run.child.exitCode === null && run.child.signalCode === null) run.child.kill("SIGKILL");
}

/**
 * A virtual display; Xvfb picks a free display number and reports it. By default an X server
 * resets when its last client leaves, and a client that connects during the reset is refused: a
 * program started right after another one ended (or after a window tool's visit) could not open
 * the display. "-noreset" keeps the server as it is.
 */
async function startDisplay() {
  const xvfb = track(
    spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"], {
      stdio: ["ignore", "ignore", "pipe", "pipe"],
    }),
  );
  let reported = "";
  xvfb.child.stdio[3].on("data", (chunk) => (reported += chunk));
  await waitFor(() => reported.includes("\n"), 10_000, "Xvfb to report its display");
  return { run: xvfb, display: `:${reported.trim()}` };
}

/**
 * Removes a world's folders. The web view's own processes outlive a killed program for a moment
 * and may still write their caches, so removal is retried for a while; a folder that cannot be
 * removed is left in the temporary folder rather than failing the test that used it.
 */
async function removeWorld(root) {
  for (let attempt = 0; ; attempt++) {
    try {
      rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
      return;
    } catch (error) {
      if (attempt === 10) {
        console.error(`left ${root} behind: ${error.message}`);
        return;
      }
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }
}

/**
 * Kills every process still running in a world: the web view's processes outlive a killed
 * program, and one whose page was stuck in a script never notices that its program ended, so it
 * would go on taking the machine from the tests that follow. They are found by the world's folder
 * in their environment, which they inherit from the program.
 */
function killLeftovers(root) {
  const mark = `PIRM_E2E_DIR=${root}\0`;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      if (readFileSync(`/proc/${entry}/environ`, "latin1").includes(mark)) process.kill(Number(entry), "SIGKILL");
    } catch {
      // ended meanwhile, or not ours to read
    }
  }
}

/** One test's world. Call `close()` when done (it never throws). */
export async function createWorld() {
  const root = mkdtempSync(join(tmpdir(), "pirm-e2e-"));
  const folders = {
    HOME: join(root, "home"),
    XDG_DATA_HOME: join(root, "data"),
    XDG_CONFIG_HOME: join(root, "config"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_RUNTIME_DIR: join(root, "runtime"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true, mode: 0o700 });
  // A home as a person's has it: exports are saved into Downloads.
  mkdirSync(join(folders.HOME, "Downloads"));
  const world = { root, folders, runs: [] };
  try {
    world.screen = await startDisplay();
    world.runs.push(world.screen.run);
  } catch (error) {
    rmSync(root, { recursive: true, force: true });
    throw error;
  }
  const { WAYLAND_DISPLAY: _wayland, ...inherited } = process.env;
  world.env = {
    ...inherited,
    ...folders,
    DISPLAY: world.screen.display,
    PIRM_EXE: exe,
    PIRM_E2E_DIR: root,
    // No session bus: the program needs none, and none is started behind the test's back.
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(root, "no-bus")}`,
    NO_AT_BRIDGE: "1",
    // The web view's processes would otherwise write a shader cache into the world while it is removed.
    MESA_SHADER_CACHE_DISABLE: "true",
  };

  /**
   * Starts WebKitWebDriver on a free port and answers its address. Another test may take the port
   * between the probe and the driver's bind; the driver then ends, and another port is tried.
   */
  async function startDriver(args = []) {
    for (let attempt = 1; ; attempt++) {
      const port = await freePort();
      const driverRun = track(
        spawn("WebKitWebDriver", [`--port=${port}`, ...args], {
          env: world.env,
          cwd: root,
          stdio: ["ignore", "pipe", "pipe"],
        }),
      );
      world.runs.push(driverRun);
      const url = `http://127.0.0.1:${port}`;
      const ended = () => driverRun.child.exitCode !== null || driverRun.child.signalCode !== null;
      await waitFor(
        async () => {
          if (ended()) return true;
          try {
            const answer = await fetch(`${url}/status`, { signal: AbortSignal.timeout(1000) });
            return answer.ok;
          } catch {
            return false;
          }
        },
        10_000,
        "WebKitWebDriver to listen",
      );
      // Give a driver that lost the port its moment to end before its address is trusted.
      await sleep(100);
      if (!ended()) return url;
      if (attempt === 5) throw new Error(`WebKitWebDriver did not start: ${driverRun.stderr}`);
    }
  }

  /**
   * Starts the program itself (not through WebDriver). `prefix` is a command that runs it (its
   * arguments follow the prefix), `env` is added to the world's environment, `program` is another
   * build of the program to start.
   */
  world.launch = (args = [], { prefix = [], env = {}, program = exe } = {}) => {
    const [command, ...commandArgs] = [...prefix, program, ...args];
    const run = track(
      spawn(command, commandArgs, { env: { ...world.env, ...env }, stdio: ["ignore", "pipe", "pipe"] }),
    );
    world.runs.push(run);
    return run;
  };

  /**
   * Starts the program itself (as `launch` does) open to WebDriver through WebKit's inspector
   * server, and a WebKitWebDriver attached to it. The run's `session()` opens a WebDriver session
   * with the running program and answers its page; a session ends when the page's web process
   * dies while the program runs on, and a new one can be opened after it.
   */
  world.launchAttached = async (options = {}) => {
    const inspector = await freePort();
    const run = world.launch([], {
      ...options,
      env: { ...options.env, PIRM_AUTOMATION: "1", WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` },
    });
    const url = await startDriver([`--target=127.0.0.1:${inspector}`, "--replace-on-new-session"]);
    // A program that ends fails the wait for a session at once, with what it said.
    const ended = run.exited.then((status) => {
      throw new Error(`the program ended (${JSON.stringify(status)}) before a WebDriver session: ${run.stderr}`);
    });
    ended.catch(() => {});
    run.session = async () => {
      // The program's inspector server listens once its event loop runs; until then the driver
      // refuses the session.
      const driver = await waitFor(
        async () => {
          const candidate = WebDriver.createSession(new http.Executor(new http.HttpClient(url)), new Capabilities());
          try {
            const session = Promise.race([candidate.getSession(), ended]);
            await withTimeout(session, 30_000, "a WebDriver session with the running program");
            return candidate;
          } catch (error) {
            if (run.child.exitCode !== null || run.child.signalCode !== null) throw error;
            return undefined;
          }
        },
        30_000,
        "a WebDriver session with the running program",
      );
      world.driver = driver;
      return new Page(driver);
    };
    return run;
  };

  /** Runs the window tool against a process's window on this world's display. */
  world.probe = async (action, pid) => {
    const run = track(spawn(x11Probe, [action, String(pid), String(15 * PATIENCE)], { env: world.env, stdio: ["ignore", "pipe", "pipe"] }));
    const { code } = await withTimeout(run.exited, 20_000, `pirm_x11_probe ${action}`);
    if (code !== 0) throw new Error(`pirm_x11_probe ${action} failed: ${run.stderr}`);
    return run.stdout;
  };

  /**
   * Starts WebKitWebDriver and a session that drives the program, started with `args` (by default
   * "--automation"; launch.sh allows automation through the environment either way).
   */
  world.drive = async ({ args = ["--automation"] } = {}) => {
    const url = await startDriver();
    const capabilities = new Capabilities({
      "webkitgtk:browserOptions": { binary: join(here, "launch.sh"), args },
    });
    const driver = WebDriver.createSession(new http.Executor(new http.HttpClient(url)), capabilities);
    await withTimeout(driver.getSession(), 30_000, "a WebDriver session with the program");
    world.driver = driver;
    return new Page(driver);
  };

  /** Ends the WebDriver session, which closes the program's window. */
  world.endSession = async () => {
    const driver = world.driver;
    world.driver = undefined;
    await withTimeout(driver.quit(), 15_000, "ending the WebDriver session");
  };

  /** What the program launched by WebDriver wrote on standard output and error, and its exit status. */
  world.drivenStdout = () => (existsSync(join(root, "stdout")) ? readFileSync(join(root, "stdout"), "utf8") : "");
  world.drivenStderr = () => (existsSync(join(root, "stderr")) ? readFileSync(join(root, "stderr"), "utf8") : "");
  world.drivenStatus = () =>
    existsSync(join(root, "status")) ? Number(readFileSync(join(root, "status"), "utf8").trim()) : undefined;

  world.close = async () => {
    if (world.driver) {
      await withTimeout(world.driver.quit(), 10_000, "ending the WebDriver session").catch(() => {});
    }
    const pidFile = join(root, "pid");
    if (existsSync(pidFile)) {
      try {
        process.kill(Number(readFileSync(pidFile, "utf8")), "SIGKILL");
      } catch {
        // already ended
      }
    }
    for (const run of world.runs.reverse()) stop(run);
    await Promise.all(world.runs.map((run) => withTimeout(run.exited, 5_000, "a process to end").catch(() => {})));
    killLeftovers(root);
    await removeWorld(root);
  };
  return world;
}

/** The page in the driven window; every call has a timeout. */
export class Page {
  constructor(driver) {
    this.driver = driver;
  }

  /** Runs a function's body in the page and answers its result (a promise is awaited). */
  run(fn, ...args) {
    const body = `const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.from(arguments).slice(0, -1)))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    return withTimeout(this.driver.executeAsyncScript(body, ...args), 20_000, `script ${fn.name || fn}`).then(
      (answer) => {
        if (answer && "error" in answer) throw new Error(`page script failed: ${answer.error}`);
        return answer?.value;
      },
    );
  }

  /**
   * Loads the page at `path` afresh and waits for the new page: the address alone may already be
   * the wanted one, and elements found on the old page go stale once it is gone.
   */
  async open(path) {
    const before = await this.run(() => performance.timeOrigin);
    // The address changes after the script has answered: the page it runs in goes away.
    await this.run((to) => setTimeout(() => location.assign(to), 0), path);
    await waitFor(
      async () => {
        try {
          return (
            (await this.run(
              (wanted) => location.pathname === wanted && document.getElementById("root") !== null,
              path,
            )) && (await this.run(() => performance.timeOrigin)) !== before
          );
        } catch {
          return false; // the old page went away under the script
        }
      },
      20_000,
      `a new page at ${path}`,
    );
    await this.ready();
  }

  /** Waits until the page has loaded with its modules run. */
  ready() {
    return waitFor(
      () => this.run(() => document.readyState === "complete" && document.getElementById("root") !== null),
      20_000,
      "the page to load",
    );
  }
}
