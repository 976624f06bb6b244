// The page's database, opened once. The entry module starts the opening before the page's other
// modules are fetched, and the storage module waits for it.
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
