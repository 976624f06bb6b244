// Test support: the query builder over the host's real SQL service, recording every statement it
// sends, with helpers to make accounts, categories and transactions.
import { createId } from "@paralleldrive/cuid2";
import { createAppDb, type AppDb } from "@/storage/app-db";
import { createProxyDriver } from "@/storage/proxy-driver";
import { accounts, transactions } from "@/storage/schema";
import { SqlDatabase } from "@/storage/sql-client";
import {
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";

export interface SentStatement {
  sql: string;
  params: unknown[];
}

export interface WidgetFixture {
  service: SqlService;
  db: AppDb;
  /** Every statement sent since the last `clear`, in order. */
  sent: SentStatement[];
  clear(): void;
  newAccount(): Promise<string>;
  /**
   * Stores transactions as given; each gets a fresh `order`, so days may repeat across accounts.
   */
  addTransactions(
    rows: (Omit<typeof transactions.$inferInsert, "order" | "balance"> & {
      balance?: number;
    })[],
  ): Promise<void>;
}

export async function startWidgetFixture(): Promise<WidgetFixture> {
  const service = await startSqlService();
  const database = await SqlDatabase.load("sqlite:app.db", service.invoke);
  const driver = createProxyDriver(database);
  const sent: SentStatement[] = [];
  const db = createAppDb((sql, params, method) => {
    sent.push({ sql, params });
    return driver(sql, params, method);
  });
  let nextOrder = 0;
  return {
    service,
    db,
    sent,
    clear: () => sent.splice(0),
    async newAccount() {
      const id = createId();
      await db.insert(accounts).values({ id, name: id, currency: "EUR" });
      return id;
    },
    async addTransactions(rows) {
      await db
        .insert(transactions)
        .values(
          rows.map((row) => ({ balance: 0, ...row, order: nextOrder++ })),
        );
    },
  };
}
