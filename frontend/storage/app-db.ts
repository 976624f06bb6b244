import { NoopCache } from "drizzle-orm/cache/core";
import {
  createTableRelationsHelpers,
  extractTablesRelationalConfig,
  type ExtractTablesWithRelations,
  type RelationalSchemaConfig,
  type TablesRelationalConfig,
} from "drizzle-orm/relations";
import {
  SQLiteAsyncDialect,
  type SQLiteExecuteMethod,
} from "drizzle-orm/sqlite-core";
import type { SelectedFieldsOrdered } from "drizzle-orm/sqlite-core/query-builders/select.types";
import {
  RemotePreparedQuery,
  SQLiteRemoteSession,
  SqliteRemoteDatabase,
  type PreparedQueryConfig,
  type RemoteCallback,
} from "drizzle-orm/sqlite-proxy";
import type { Query } from "drizzle-orm/sql/sql";
import type { ProxyDriver } from "./proxy-driver";
import type { ServiceRow } from "./sql-client";
import * as schema from "./schema";
import { statementLog } from "./statement-log";

type Schema = typeof schema;
type Tables = ExtractTablesWithRelations<Schema>;

/**
 * The query builder wraps every failure of its driver in an error of its own. Features report
 * the SQL service's text as it stands, so a failure passes through unchanged (no result cache
 * is used, which is all the replaced method adds).
 */
class ServiceQuery<
  T extends PreparedQueryConfig,
> extends RemotePreparedQuery<T> {
  async queryWithCache<R>(
    _query: string,
    _params: unknown[],
    run: () => Promise<R>,
  ): Promise<R> {
    return run();
  }
}

class ServiceSession<
  TSchema extends TablesRelationalConfig,
> extends SQLiteRemoteSession<Schema, TSchema> {
  readonly #driver: RemoteCallback;

  constructor(
    driver: RemoteCallback,
    dialect: SQLiteAsyncDialect,
    relational: RelationalSchemaConfig<TSchema>,
  ) {
    super(driver, dialect, relational, undefined, { logger: statementLog });
    this.#driver = driver;
  }

  override prepareQuery<T extends Omit<PreparedQueryConfig, "run">>(
    query: Query,
    fields: SelectedFieldsOrdered | undefined,
    executeMethod: SQLiteExecuteMethod,
    isResponseInArrayMode: boolean,
    customResultMapper?: (rows: unknown[][]) => unknown,
    queryMetadata?: {
      type: "select" | "update" | "delete" | "insert";
      tables: string[];
    },
  ): RemotePreparedQuery<T> {
    return new ServiceQuery<T>(
      this.#driver,
      query,
      statementLog,
      new NoopCache(),
      queryMetadata,
      undefined,
      fields,
      executeMethod,
      isResponseInArrayMode,
      customResultMapper,
    );
  }
}

/** The typed query builder over the five records, and a select's rows as the service answers them. */
export type AppDb = SqliteRemoteDatabase<Schema> & {
  /**
   * The rows of a built select keyed by column name, as the service answers them: the builder's
   * own reads first copy every row into a list of values, which a list of tens of thousands of
   * rows pays for before anything can be shown.
   */
  rows(query: { toSQL(): Query }): Promise<ServiceRow[]>;
};

/** The query builder over the five records, logging each statement and running it with `driver`. */
export function createAppDb(driver: ProxyDriver): AppDb {
  const dialect = new SQLiteAsyncDialect();
  const { tables, tableNamesMap } = extractTablesRelationalConfig<Tables>(
    schema,
    createTableRelationsHelpers,
  );
  const relational = { fullSchema: schema, schema: tables, tableNamesMap };
  // "get" answers a single row rather than a list; the builder reads it that way.
  const session = new ServiceSession(
    driver as RemoteCallback,
    dialect,
    relational,
  );
  const db = new SqliteRemoteDatabase<Schema>(
    "async",
    dialect,
    session,
    relational,
  );
  return Object.assign(db, {
    async rows(query: { toSQL(): Query }) {
      const { sql, params } = query.toSQL();
      statementLog.logQuery(sql, params);
      const answer = await driver(sql, params, "rows");
      return answer.rows as ServiceRow[];
    },
  });
}
