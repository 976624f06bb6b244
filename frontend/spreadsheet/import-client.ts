// The page's side of the import's worker: each picked file gets a worker of its own, whose
// session reads the workbook; the page gets only the answers.
import type { WorkbookSession } from "./import-session";

type Method = keyof WorkbookSession;

export interface SessionRequest {
  id: number;
  method: Method;
  args: unknown[];
}

export type SessionAnswer =
  { id: number; value: unknown } | { id: number; failure: string };

/** A session in a worker; `close` ends the worker, and with it any read still running. */
export interface ClosableSession extends WorkbookSession {
  close(): void;
}

export function startWorkbookSession(): ClosableSession {
  const worker = new Worker(new URL("./import.worker.ts", import.meta.url), {
    type: "module",
  });
  const pending = new Map<
    number,
    { resolve: (value: unknown) => void; reject: (reason: Error) => void }
  >();
  let nextId = 0;
  const failAll = (reason: Error) => {
    for (const { reject } of pending.values()) reject(reason);
    pending.clear();
  };
  worker.onmessage = ({ data }: MessageEvent<SessionAnswer>) => {
    const request = pending.get(data.id);
    pending.delete(data.id);
    if ("failure" in data) request?.reject(new Error(data.failure));
    else request?.resolve(data.value);
  };
  // The worker could not start, or ended (it ran out of memory, say): nothing more will come.
  worker.onerror = (event) => {
    failAll(new Error(`The workbook reader failed: ${event.message}`));
  };

  const call = <T>(
    method: Method,
    args: unknown[],
    transfer: Transferable[] = [],
  ) =>
    new Promise<T>((resolve, reject) => {
      nextId += 1;
      pending.set(nextId, {
        resolve: (value) => resolve(value as T),
        reject,
      });
      worker.postMessage({ id: nextId, method, args }, transfer);
    });

  return {
    // The bytes move to the worker; the page keeps none of them.
    open: (bytes) => call("open", [bytes], [bytes]),
    header: (sheetName) => call("header", [sheetName]),
    review: (sheetName, mapping, categories) =>
      call("review", [sheetName, mapping, categories]),
    inserts: (accountId) => call("inserts", [accountId]),
    close() {
      worker.terminate();
      failAll(new Error("The workbook reader was closed."));
    },
  };
}
