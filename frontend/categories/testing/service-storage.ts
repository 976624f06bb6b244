// Test support: stands in for "@/storage" (vi.mock("@/storage", () => import(...))) with the real
// query builder over the host's real SQL service. The service is started by `connectStorage` in
// a suite's set-up, so a suite that is skipped for want of the service never starts one.
import { createAppDb } from "@/storage/app-db";
import { createAtomicWriter } from "@/storage/atomic-write";
import { createProxyDriver } from "@/storage/proxy-driver";
import { SqlDatabase } from "@/storage/sql-client";
import {
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";

let database: SqlDatabase | undefined;

function connected(): SqlDatabase {
  if (!database) throw new Error("call connectStorage() before a statement");
  return database;
}

export const appDb = createAppDb(
  createProxyDriver({
    select: (query, values) => connected().select(query, values),
    execute: (query, values) => connected().execute(query, values),
  }),
);

export const writeAtomically = createAtomicWriter({
  batch: (statements) => connected().batch(statements),
});

/** Starts a service over an empty data folder and loads the database; stop it after the suite. */
export async function connectStorage(): Promise<SqlService> {
  const service = await startSqlService();
  database = await SqlDatabase.load("sqlite:app.db", service.invoke);
  return service;
}

/** The database as the service answers it, for checking what landed in the tables. */
export function storedRows(query: string, values: unknown[] = []) {
  return connected().select(query, values);
}

export { toStatement } from "@/storage/atomic-write";
export { QueryKeys } from "@/storage/query-keys";
export * from "@/storage/schema";
