import type { ServiceRow, SqlDatabase } from "./sql-client";

/** The query builder's four methods, and "rows": the rows of a select as the service answers them. */
export type DriverMethod = "run" | "all" | "values" | "get" | "rows";

/**
 * Rows as lists of column values; "get" answers one such list, or undefined when there is none,
 * and "rows" the service's rows keyed by column name.
 */
export type DriverAnswer =
  | { rows: unknown[][] }
  | { rows: unknown[] | undefined }
  | { rows: ServiceRow[] };

export type ProxyDriver = (
  sql: string,
  params: unknown[],
  method: DriverMethod,
) => Promise<DriverAnswer>;

const selectStatement = /^\s*select\b/i;

export function isSelectStatement(sql: string): boolean {
  return selectStatement.test(sql);
}

/**
 * Runs each statement of the query builder through the SQL service: selects through "select",
 * everything else through "execute". A failure is written to the console and passed on unchanged.
 */
export function createProxyDriver(
  database: Pick<SqlDatabase, "select" | "execute">,
): ProxyDriver {
  return async (sql, params, method) => {
    try {
      if (!isSelectStatement(sql)) {
        await database.execute(sql, params);
        return { rows: method === "get" ? undefined : [] };
      }
      const answered = await database.select(sql, params);
      if (method === "rows") return { rows: answered };
      // The service keys each row by column name in column order; the builder maps by position.
      const rows = answered.map((row) => Object.values(row));
      return { rows: method === "all" || method === "values" ? rows : rows[0] };
    } catch (failure) {
      console.error(failure);
      throw failure;
    }
  };
}
