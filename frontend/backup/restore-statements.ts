// The statements that replace every record with those of a backup document: one delete of every
// account (the schema's cascades take the rest with them), then the inserts, in document order.
// One statement binds at most 32766 values; a table's rows that would bind more are inserted by
// several statements, so that no document is refused for its size. The caller sends them all as
// one all-or-nothing write.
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
import type { BackupDocument } from "./backup-document";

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

export function restoreStatements(document: BackupDocument): SqlStatement[] {
  const statements: SqlStatement[] = [toStatement(appDb.delete(accounts))];
  const accountRows = document.map(({ id, name, currency }) => ({
    id,
    name,
    currency,
  }));
  for (const run of inRuns(accountRows, 3)) {
    statements.push(toStatement(appDb.insert(accounts).values(run)));
  }
  for (const account of document) {
    const accountId = account.id;
    const widgetRows = account.widgets.map((widget) => ({
      ...widget,
      accountId,
    }));
    for (const run of inRuns(widgetRows, 8)) {
      statements.push(toStatement(appDb.insert(widgets).values(run)));
    }
    const categoryRows = account.categories.map(({ id, name, icon }) => ({
      id,
      name,
      icon,
      accountId,
    }));
    for (const run of inRuns(categoryRows, 4)) {
      statements.push(toStatement(appDb.insert(categories).values(run)));
    }
    for (const category of account.categories) {
      const subRows = category.subCategories.map((sub) => ({
        ...sub,
        categoryId: category.id,
        accountId,
      }));
      for (const run of inRuns(subRows, 5)) {
        statements.push(toStatement(appDb.insert(subCategories).values(run)));
      }
    }
    const transactionRows = account.transactions.map((transaction) => ({
      ...transaction,
      date: new Date(transaction.date),
      accountId,
    }));
    for (const run of inRuns(transactionRows, 12)) {
      statements.push(toStatement(appDb.insert(transactions).values(run)));
    }
  }
  return statements;
}
