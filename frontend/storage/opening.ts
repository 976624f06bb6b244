// The page's database, opened once. The entry module starts the opening before the page's other
// modules are fetched; the storage module's statements and the first render wait for it.
import { invoke } from "@/shell/bridge";
import { SqlDatabase } from "./sql-client";

const DATABASE_URL = "sqlite:app.db";

let opening: Promise<SqlDatabase> | undefined;

/**
 * Opens (and on the first load of a process migrates) the database; later calls answer the same
 * opening. A failure is written to the console and rejects every caller.
 */
export function openDatabase(): Promise<SqlDatabase> {
  opening ??= SqlDatabase.load(DATABASE_URL, invoke).catch((failure) => {
    console.error(failure);
    throw failure;
  });
  return opening;
}

/**
 * The database as the storage module uses it: each call waits for the opening, then goes to the
 * opened database. When the opening failed, every call fails with its text.
 */
export const openedDatabase: Pick<SqlDatabase, "select" | "execute" | "batch"> =
  {
    select: async (query, values) =>
      (await openDatabase()).select(query, values),
    execute: async (query, values) =>
      (await openDatabase()).execute(query, values),
    batch: async (statements) => (await openDatabase()).batch(statements),
  };
