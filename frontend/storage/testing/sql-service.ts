// Test support: the host's real SQL service, run as the `pirm-sql-lines` executable that answers
// JSON lines, stands in for the bridge so that storage code is tested against real SQLite, real
// binding rules and the service's own error texts.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { describe, it } from "vitest";
import type { Invoke } from "../sql-client";

/** The service's executable; vite.config.ts names the host build's by default. */
const executable = process.env.PIRM_SQL_SERVICE ?? "";
const missing = `the SQL service ${executable} is missing: build the host (make build) or set PIRM_SQL_SERVICE to the pirm-sql-lines executable`;

export interface SqlService {
  /** Answers the bridge's "plugin:sql|…" commands; rejects with the service's error text. */
  invoke: Invoke;
  /** The folder the service keeps its databases in ($XDG_DATA_HOME/com.user.pirm). */
  dataDir: string;
  /** Ends the service and removes its data, unless the caller gave the data folder. */
  stop(): Promise<void>;
  /** Ends the service at once with SIGKILL, as a crash would, leaving its data as it is. */
  kill(): Promise<void>;
}

/**
 * Runs the suite against the SQL service. Without the service the suite fails with one test
 * that says so: a missing service must never pass unnoticed.
 */
export function describeWithSqlService(name: string, body: () => void): void {
  if (!existsSync(executable)) {
    describe(name, () => {
      it("reaches the SQL service", () => {
        throw new Error(missing);
      });
    });
    return;
  }
  describe(name, body);
}

/**
 * Starts a service over a fresh, empty data folder, or over `dataHome` ($XDG_DATA_HOME) when
 * given, as a service restarted on the data of an earlier one.
 */
export async function startSqlService(dataHome?: string): Promise<SqlService> {
  if (!existsSync(executable)) throw new Error(missing);
  const home = dataHome ?? (await makeDataHome());
  const child = spawn(executable, [], {
    env: { ...process.env, XDG_DATA_HOME: home },
    stdio: ["pipe", "pipe", "inherit"],
  });
  const pending = new Map<
    number,
    { resolve(value: unknown): void; reject(reason: unknown): void }
  >();
  let nextId = 1;
  let ended: Error | undefined;

  const exited = new Promise<void>((resolve) => {
    const end = (reason: Error) => {
      ended ??= reason;
      for (const waiter of pending.values()) waiter.reject(ended);
      pending.clear();
      resolve();
    };
    child.once("error", end);
    child.once("exit", (code, signal) =>
      end(new Error(`pirm-sql-lines ended (${signal ?? code})`)),
    );
  });

  // A write after the service died fails here; the exit handler already rejects every waiter.
  child.stdin.on("error", () => {});

  createInterface({ input: child.stdout }).on("line", (line) => {
    const answer = JSON.parse(line) as {
      id: number;
      ok?: unknown;
      error?: string;
    };
    const waiter = pending.get(answer.id);
    pending.delete(answer.id);
    if (!waiter) return;
    if ("error" in answer) waiter.reject(answer.error);
    else waiter.resolve(answer.ok);
  });

  const invoke = (<T>(
    key: string,
    args: Record<string, unknown>,
  ): Promise<T> => {
    const cmd = /^plugin:sql\|(\w+)$/.exec(key)?.[1];
    if (!cmd)
      return Promise.reject(
        new Error(`the SQL service does not answer ${key}`),
      );
    if (ended) return Promise.reject(ended);
    const id = nextId++;
    return new Promise<T>((resolve, reject) => {
      pending.set(id, { resolve, reject });
      child.stdin.write(`${JSON.stringify({ id, cmd, args })}\n`);
    });
  }) as Invoke;

  return {
    invoke,
    dataDir: join(home, "com.user.pirm"),
    async stop() {
      child.stdin.end();
      const stopping = setTimeout(() => child.kill(), 5000);
      await exited;
      clearTimeout(stopping);
      if (!dataHome) await rm(home, { recursive: true, force: true });
    },
    async kill() {
      child.kill("SIGKILL");
      await exited;
    },
  };
}

/**
 * Starts a service whose `app.db` is text rather than a database, so that opening it fails with
 * SQLite's own "file is not a database".
 */
export async function startSqlServiceOverBrokenDatabase(): Promise<SqlService> {
  const service = await startSqlService();
  await mkdir(service.dataDir, { recursive: true });
  await writeFile(
    join(service.dataDir, "app.db"),
    "this is not a database file, just some text".repeat(100),
  );
  return service;
}

/** A fresh, empty folder to serve as a service's $XDG_DATA_HOME; the caller removes it. */
export function makeDataHome(): Promise<string> {
  return mkdtemp(join(tmpdir(), "pirm-sql-"));
}

/** Makes the service the page's host bridge, for code that reaches it through `shell/bridge`. */
export function installAsBridge(service: SqlService): void {
  Object.defineProperty(window, "__PIRM_INTERNALS__", {
    configurable: true,
    value: {
      invoke: (key: string, args: Record<string, unknown>) =>
        service.invoke(key, args),
      registerCallback: () => {
        throw new Error("the SQL service sends no events");
      },
      unregisterCallback: () => {},
    },
  });
}
