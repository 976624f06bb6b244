import { is, SQL } from "drizzle-orm";
import { SQLiteAsyncDialect } from "drizzle-orm/sqlite-core";
import type { BatchResult, SqlDatabase, SqlStatement } from "./sql-client";
import { statementLog } from "./statement-log";

/** Sends statements as one all-or-nothing call; answers each statement's result in order. */
export type WriteAtomically = (
  statements: SqlStatement[],
) => Promise<BatchResult[]>;

/**
 * Logs each statement the way single statements are logged, then sends them all in one batch.
 * A failure is written to the console and passed on unchanged.
 */
export function createAtomicWriter(
  database: Pick<SqlDatabase, "batch">,
): WriteAtomically {
  return async (statements) => {
    for (const { query, values } of statements) {
      statementLog.logQuery(query, values);
    }
    try {
      return await database.batch(statements);
    } catch (failure) {
      console.error(failure);
      throw failure;
    }
  };
}

const dialect = new SQLiteAsyncDialect();

/** A query builder object (anything with `toSQL()`) or a raw `sql` fragment, as one statement. */
export function toStatement(
  query: { toSQL(): { sql: string; params: unknown[] } } | SQL,
): SqlStatement {
  const { sql, params } = is(query, SQL)
    ? dialect.sqlToQuery(query)
    : query.toSQL();
  return { query: sql, values: params };
}
