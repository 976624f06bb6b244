// Test support: the ledger over the host's real SQL service, with helpers to make accounts, build
// form values and read the stored ledger back in the model's terms.
import { createId } from "@paralleldrive/cuid2";
import { and, asc, eq, inArray } from "drizzle-orm";
import { createAppDb, type AppDb } from "@/storage/app-db";
import { createAtomicWriter } from "@/storage/atomic-write";
import { createProxyDriver } from "@/storage/proxy-driver";
import { accounts, transactions, type Transaction } from "@/storage/schema";
import { SqlDatabase, type Invoke } from "@/storage/sql-client";
import {
  startSqlService,
  type SqlService,
} from "@/storage/testing/sql-service";
import {
  createLedger,
  type Ledger,
  type TransactionFormValues,
} from "../ledger-operations";
import { toSeconds } from "../ledger-statements";
import type { LedgerRow } from "./ledger-model";

export interface LedgerFixture {
  service: SqlService;
  db: AppDb;
  ledger: Ledger;
  /** The host commands sent so far ("select", "batch", …); tests may clear it. */
  commands: string[];
  newAccount(): Promise<string>;
  /** The stored transactions of these accounts in ascending (date, order). */
  rows(accountIds: string[]): Promise<LedgerRow[]>;
  /** The account's stored transaction of this title, as a page would have loaded it. */
  find(accountId: string, title: string): Promise<Transaction>;
}

/** The ledger over a new service, or over `service` when given. */
export async function startLedgerFixture(
  service?: SqlService,
): Promise<LedgerFixture> {
  const started = service ?? (await startSqlService());
  const commands: string[] = [];
  const invoke = (<T>(key: string, args: Record<string, unknown>) => {
    commands.push(key.replace("plugin:sql|", ""));
    return started.invoke<T>(key, args);
  }) as Invoke;
  const database = await SqlDatabase.load("sqlite:app.db", invoke);
  const db = createAppDb(createProxyDriver(database));
  return {
    service: started,
    db,
    ledger: createLedger(db, createAtomicWriter(database)),
    commands,
    async newAccount() {
      const id = createId();
      await db.insert(accounts).values({ id, name: id, currency: "EUR" });
      return id;
    },
    async rows(accountIds) {
      const stored = await db
        .select({
          title: transactions.title,
          accountId: transactions.accountId,
          date: transactions.date,
          amount: transactions.amount,
          order: transactions.order,
          balance: transactions.balance,
        })
        .from(transactions)
        .where(inArray(transactions.accountId, accountIds))
        .orderBy(asc(transactions.date), asc(transactions.order));
      return stored.map((row) => ({ ...row, date: toSeconds(row.date) }));
    },
    async find(accountId, title) {
      const [found] = await db
        .select()
        .from(transactions)
        .where(
          and(
            eq(transactions.accountId, accountId),
            eq(transactions.title, title),
          ),
        );
      if (!found) throw new Error(`no stored transaction ${title}`);
      return found;
    },
  };
}

export function formValues(
  title: string,
  date: Date,
  amount: number,
  rest: Partial<TransactionFormValues> = {},
): TransactionFormValues {
  return {
    title,
    description: null,
    date,
    payee: null,
    isTemporary: false,
    amount,
    categoryId: null,
    subCategoryId: null,
    ...rest,
  };
}

/** The form values of a stored transaction, as the dialog fills its form from it. */
export function valuesOf(transaction: Transaction): TransactionFormValues {
  return formValues(transaction.title, transaction.date, transaction.amount, {
    description: transaction.description,
    payee: transaction.payee,
    isTemporary: transaction.isTemporary,
    categoryId: transaction.categoryId,
    subCategoryId: transaction.subCategoryId,
  });
}
