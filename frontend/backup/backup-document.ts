// The backup document: every account with its categories (each with its sub-categories), its
// transactions and its widgets, as one compact JSON array. `backupSchema` validates it when it is
// written and when it is read, and brings it to its normal form: keys in the order below, keys
// it does not list dropped, each widget configuration in the normal form of `WidgetConfig`.
import { z } from "@/ui/validation";
import { WidgetConfig } from "@/dashboard/widget.type";
import { checkBackupDocument } from "./backup-check";
import { groupBy } from "./group-by";
import type {
  Account,
  Category,
  SubCategory,
  Transaction,
  Widget,
} from "@/storage";

const recordId = z
  .string()
  .check(z.regex(/^[a-z0-9]+$/, "Invalid record identifier"));
const instant = z.pipe(
  z.iso.datetime({ offset: true, message: "Invalid date" }),
  z.transform((text: string) => new Date(text).toISOString()),
);

const subCategoryEntry = z.object({
  id: recordId,
  name: z.string(),
  icon: z.nullable(z.string()),
});

const categoryEntry = z.object({
  id: recordId,
  name: z.string(),
  icon: z.nullable(z.string()),
  subCategories: z.array(subCategoryEntry),
});

const transactionEntry = z.object({
  id: recordId,
  title: z.string(),
  description: z.nullable(z.string()),
  date: instant,
  payee: z.nullable(z.string()),
  isTemporary: z.boolean(),
  amount: z.number(),
  balance: z.number(),
  order: z.number(),
  categoryId: z.nullable(recordId),
  subCategoryId: z.nullable(recordId),
});

const widgetEntry = z.object({
  id: recordId,
  name: z.string(),
  x: z.number(),
  y: z.number(),
  width: z.number(),
  height: z.number(),
  config: WidgetConfig,
});

const accountEntry = z.object({
  id: recordId,
  name: z.string(),
  currency: z.string(),
  categories: z.array(categoryEntry),
  transactions: z.array(transactionEntry),
  widgets: z.array(widgetEntry),
});

export const backupSchema = z.array(accountEntry);

export type BackupDocument = z.output<typeof backupSchema>;
export type BackupAccount = BackupDocument[number];

/** The first problem of a refused document, with where it is ("0.widgets.1.config.type"). */
function validationMessage(error: z.core.$ZodError): string {
  const [issue] = error.issues;
  const where = issue.path.map(String).join(".");
  return where ? `${issue.message} (at ${where})` : issue.message;
}

/** The document in normal form; throws the validation's message when it does not pass. */
export function validateBackup(value: unknown): BackupDocument {
  const checked = backupSchema.safeParse(value);
  if (!checked.success) throw new Error(validationMessage(checked.error));
  return checked.data;
}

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
