// Each ledger operation reads what it needs and then writes in one batch; the rule holds only if
// nothing else writes to the ledger in between. Every operation therefore waits for the one
// before it, whichever view started it.

let tail: Promise<unknown> = Promise.resolve();

/** Runs `task` once every task queued before it has settled; its outcome is the caller's alone. */
export function runLedgerTask<T>(task: () => Promise<T>): Promise<T> {
  const run = tail.then(() => task());
  tail = run.catch(() => undefined);
  return run;
}
