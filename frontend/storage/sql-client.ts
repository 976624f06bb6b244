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

/** One statement with the values bound to its parameters, as execute and select take them. */
export interface SqlStatement {
  query: string;
  values: unknown[];
}

/** What one statement of a batch answered: its rows when it returns any columns, else its counts. */
export type BatchResult = ServiceRow[] | ExecuteResult;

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

  /**
   * Runs the statements in order as one SQLite transaction: all of them take effect or none. A
   * failure names the failing statement's zero-based position ("statement 2: …").
   */
  async batch(statements: SqlStatement[]): Promise<BatchResult[]> {
    const answers = await this.invoke<(ServiceRow[] | [number, number])[]>(
      "plugin:sql|batch",
      { db: this.url, statements },
    );
    return answers.map(toBatchResult);
  }
}

// A statement without columns answers the pair [rowsAffected, lastInsertId]; rows are objects.
function toBatchResult(answer: ServiceRow[] | [number, number]): BatchResult {
  if (answer.length === 2 && answer.every((item) => typeof item === "number")) {
    const [rowsAffected, lastInsertId] = answer;
    return { rowsAffected, lastInsertId };
  }
  return answer as ServiceRow[];
}
