// The statements that replace every record with those of a backup document: one delete of every
// account (the schema's cascades take the rest with them), then the inserts, in document order.
// One statement binds at most 32766 values; a table's rows that would bind more are inserted by
// several statements, so that no document is refused for its size. The caller sends them all as
// one all-or-nothing write. The inserts are written here from the tables' columns, as the query
// builder writes them: building 50,000 rows through the builder takes seconds.
import { getTableColumns, getTableName } from "drizzle-orm";
import type { SQLiteTable } from "drizzle-orm/sqlite-core";
import {
  accounts,
  appDb,
  categories,
  subCategories,
  toStatement,
  transactions,
  widgets,
} from "@/storage";
import type { SqlStatement } from "@/storage";
import type { BackupDocument } from "./backup-schema";

export const maxBoundValues = 32766;

/** The rows in runs that bind at most `maxBoundValues` values each. */
function inRuns<T>(rows: T[], valuesPerRow: number): T[][] {
  const perRun = Math.floor(maxBoundValues / valuesPerRow);
  const runs: T[][] = [];
  for (let start = 0; start < rows.length; start += perRun) {
    runs.push(rows.slice(start, start + perRun));
  }
  return runs;
}

/**
 * One INSERT of `rows` into `table`: every column of the table in its order, one bound value per
 * column and row, each value in the column's stored form (null stays null).
 */
export function insertStatement<T extends SQLiteTable>(
  table: T,
  rows: T["$inferInsert"][],
): SqlStatement {
  const columns = Object.entries(getTableColumns(table));
  const names = columns.map(([, column]) => `"${column.name}"`).join(", ");
  const tuple = `(${columns.map(() => "?").join(", ")})`;
  const values: unknown[] = [];
  for (const row of rows) {
    for (const [key, column] of columns) {
      const value: unknown = row[key as keyof typeof row];
      if (value === undefined) {
        throw new Error(`A row for ${getTableName(table)} has no ${key}`);
      }
      values.push(value === null ? null : column.mapToDriverValue(value));
    }
  }
  return {
    query: `insert into "${getTableName(table)}" (${names}) values ${rows.map(() => tuple).join(", ")}`,
    values,
  };
}

export function restoreStatements(document: BackupDocument): SqlStatement[] {
  const statements: SqlStatement[] = [toStatement(appDb.delete(accounts))];
  const accountRows = document.map(({ id, name, currency }) => ({
    id,
    name,
    currency,
  }));
  for (const run of inRuns(accountRows, 3)) {
    statements.push(insertStatement(accounts, run));
  }
  for (const account of document) {
    const accountId = account.id;
    const widgetRows = account.widgets.map((widget) => ({
      ...widget,
      accountId,
    }));
    for (const run of inRuns(widgetRows, 8)) {
      statements.push(insertStatement(widgets, run));
    }
    const categoryRows = account.categories.map(({ id, name, icon }) => ({
      id,
      name,
      icon,
      accountId,
    }));
    for (const run of inRuns(categoryRows, 4)) {
      statements.push(insertStatement(categories, run));
    }
    for (const category of account.categories) {
      const subRows = category.subCategories.map((sub) => ({
        ...sub,
        categoryId: category.id,
        accountId,
      }));
      for (const run of inRuns(subRows, 5)) {
        statements.push(insertStatement(subCategories, run));
      }
    }
    const transactionRows = account.transactions.map((transaction) => ({
      ...transaction,
      date: new Date(transaction.date),
      accountId,
    }));
    for (const run of inRuns(transactionRows, 12)) {
      statements.push(insertStatement(transactions, run));
    }
  }
  return statements;
}
