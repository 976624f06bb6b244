// The ledger's operations each send several statements, and the rule holds only between
// operations: one operation reading while another is half done would number or sum from a broken
// ledger. Every operation therefore waits for the one before it, whichever view started it.

let tail: Promise<unknown> = Promise.resolve();

/** Runs `task` once every task queued before it has settled; its outcome is the caller's alone. */
export function runLedgerTask<T>(task: () => Promise<T>): Promise<T> {
  const run = tail.then(() => task());
  tail = run.catch(() => undefined);
  return run;
}
