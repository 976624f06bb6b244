// The backup document of the stored records, and the check that a document read back may replace
// them: its shape (backup-schema.ts), then its records (backup-check.ts).
import { checkBackupDocument } from "./backup-check";
import { validateBackup, type BackupDocument } from "./backup-schema";
import { groupBy } from "./group-by";
import type {
  Account,
  Category,
  SubCategory,
  Transaction,
  Widget,
} from "@/storage";

/**
 * The document in normal form, refused unless it can replace the stored records as it is: its
 * shape by `backupSchema`, then its records by `checkBackupDocument`. A backup is sent, and a
 * restore deletes anything, only once its document has passed, so no backup is written that
 * the restore would refuse.
 */
export function restorableBackup(value: unknown): BackupDocument {
  if (!Array.isArray(value)) {
    throw new Error("The backup holds no list of accounts.");
  }
  const document = validateBackup(value);
  checkBackupDocument(document);
  return document;
}

export interface StoredRecords {
  accounts: Account[];
  categories: Category[];
  subCategories: SubCategory[];
  transactions: Transaction[];
  widgets: Widget[];
}

/**
 * The document of the stored records, in the order they were read; not yet validated. Children
 * stand under the account (and a sub-category under the category) they belong to.
 */
export function documentOf(records: StoredRecords): unknown[] {
  const byAccount = <T extends { accountId: string }>(rows: T[]) =>
    groupBy(rows, (row) => row.accountId);
  const categories = byAccount(records.categories);
  const transactions = byAccount(records.transactions);
  const widgets = byAccount(records.widgets);
  const subCategories = groupBy(records.subCategories, (row) => row.categoryId);
  return records.accounts.map((account) => ({
    id: account.id,
    name: account.name,
    currency: account.currency,
    categories: (categories.get(account.id) ?? []).map((category) => ({
      id: category.id,
      name: category.name,
      icon: category.icon,
      subCategories: (subCategories.get(category.id) ?? []).map((sub) => ({
        id: sub.id,
        name: sub.name,
        icon: sub.icon,
      })),
    })),
    transactions: (transactions.get(account.id) ?? []).map((transaction) => ({
      id: transaction.id,
      title: transaction.title,
      description: transaction.description,
      date: transaction.date.toISOString(),
      payee: transaction.payee,
      isTemporary: transaction.isTemporary,
      amount: transaction.amount,
      balance: transaction.balance,
      order: transaction.order,
      categoryId: transaction.categoryId,
      subCategoryId: transaction.subCategoryId,
    })),
    widgets: (widgets.get(account.id) ?? []).map((widget) => ({
      id: widget.id,
      name: widget.name,
      x: widget.x,
      y: widget.y,
      width: widget.width,
      height: widget.height,
      config: widget.config,
    })),
  }));
}
