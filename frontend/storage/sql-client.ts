/** Sends one host command; production passes the bridge's `invoke`, tests a stand-in transport. */
export type Invoke = <T>(
  key: string,
  args: Record<string, unknown>,
) => Promise<T>;

/** One result row as the SQL service answers it: column name to value, in column order. */
export type ServiceRow = Record<string, unknown>;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

/** A database loaded through the host's SQL service. */
export class SqlDatabase {
  private constructor(
    readonly url: string,
    private readonly invoke: Invoke,
  ) {}

  /** Opens (and on the first load of a process, migrates) the database; rejects with the service's text. */
  static async load(url: string, invoke: Invoke): Promise<SqlDatabase> {
    const loaded = await invoke<string>("plugin:sql|load", { db: url });
    return new SqlDatabase(loaded, invoke);
  }

  select(query: string, values: unknown[] = []): Promise<ServiceRow[]> {
    return this.invoke<ServiceRow[]>("plugin:sql|select", {
      db: this.url,
      query,
      values,
    });
  }

  async execute(query: string, values: unknown[] = []): Promise<ExecuteResult> {
    const [rowsAffected, lastInsertId] = await this.invoke<[number, number]>(
      "plugin:sql|execute",
      {
        db: this.url,
        query,
        values,
      },
    );
    return { rowsAffected, lastInsertId };
  }
}
