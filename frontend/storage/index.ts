// The storage module: loading it opens (and on the first load of a process migrates) the database
// before anything that imports it runs, so the page renders nothing until the database is ready.
import { createAppDb } from "./app-db";
import { createAtomicWriter } from "./atomic-write";
import { openDatabase } from "./opening";
import { createProxyDriver } from "./proxy-driver";

const database = await openDatabase();

export const proxyDriver = createProxyDriver(database);
export const appDb = createAppDb(proxyDriver);
/** Runs the statements as one SQLite transaction: every one of them takes effect, or none does. */
export const writeAtomically = createAtomicWriter(database);

export { toStatement } from "./atomic-write";
export type { WriteAtomically } from "./atomic-write";
export type { BatchResult, SqlStatement } from "./sql-client";
export type { AppDb } from "./app-db";
export { isSelectStatement } from "./proxy-driver";
export { QueryKeys } from "./query-keys";
export * from "./schema";
