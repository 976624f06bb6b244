// The storage module: loading it opens (and on the first load of a process migrates) the database
// before anything that imports it runs, so the page renders nothing until the database is ready.
import { invoke } from "@/shell/bridge";
import { createAppDb } from "./app-db";
import { createProxyDriver } from "./proxy-driver";
import { SqlDatabase } from "./sql-client";

const DATABASE_URL = "sqlite:app.db";

async function loadDatabase(): Promise<SqlDatabase> {
  try {
    return await SqlDatabase.load(DATABASE_URL, invoke);
  } catch (failure) {
    console.error(failure);
    throw failure;
  }
}

const database = await loadDatabase();

export const proxyDriver = createProxyDriver(database);
export const appDb = createAppDb(proxyDriver);

export type { AppDb } from "./app-db";
export { isSelectStatement } from "./proxy-driver";
export { QueryKeys } from "./query-keys";
export * from "./schema";
