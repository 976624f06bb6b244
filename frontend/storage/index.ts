// The storage module. It loads at once, without waiting for the database: each statement waits for
// the opening instead, and the page renders only once the database is open (shell/start.tsx).
// No module of the page awaits at its top level: when the window loads another document while
// such a module waits, WebKit resumes the left document's module once its wait ends, finds no
// frame to run it in, and waits and resumes again without end, holding the main thread.
import { createAppDb } from "./app-db";
import { createAtomicWriter } from "./atomic-write";
import { openedDatabase } from "./opening";
import { createProxyDriver } from "./proxy-driver";

export const proxyDriver = createProxyDriver(openedDatabase);
export const appDb = createAppDb(proxyDriver);
/** Runs the statements as one SQLite transaction: every one of them takes effect, or none does. */
export const writeAtomically = createAtomicWriter(openedDatabase);

export { toStatement } from "./atomic-write";
export type { WriteAtomically } from "./atomic-write";
export type { BatchResult, SqlStatement } from "./sql-client";
export type { AppDb } from "./app-db";
export { isSelectStatement } from "./proxy-driver";
export { QueryKeys } from "./query-keys";
export * from "./schema";
