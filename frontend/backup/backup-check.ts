// What a backup document must hold beyond its shape before it may replace the stored records:
// texts of at most MAX_TEXT_LENGTH characters, each identifier used once per kind of record, each
// transaction's category and sub-category its own account's and paired as the category tree
// pairs them, and the ledger exactly as the ledger operations keep it. The first record that
// breaks one of these is named in the refusal: its account, its kind, its name and its id.
import { MAX_TEXT_LENGTH } from "@/storage/text-length";
import { toSeconds } from "@/transactions/ledger-statements";
import type { BackupAccount, BackupDocument } from "./backup-schema";
import { groupBy } from "./group-by";

type BackupCategory = BackupAccount["categories"][number];
type BackupSubCategory = BackupCategory["subCategories"][number];
type BackupTransaction = BackupAccount["transactions"][number];

/** Where the document puts each category and sub-category. */
interface Records {
  categories: Map<string, { record: BackupCategory; account: BackupAccount }>;
  subCategories: Map<
    string,
    { record: BackupSubCategory; category: BackupCategory }
  >;
}

/** A name as a message quotes it: whole when short, else its first characters. */
function quoted(name: string): string {
  if (name.length <= 40) return `"${name}"`;
  // Never half of a character that takes two code units.
  const cut = name.slice(0, /[\uD800-\uDBFF]/.test(name[39]) ? 39 : 40);
  return `"${cut}…"`;
}

const accountPlace = (account: BackupAccount) =>
  `Account ${quoted(account.name)} (${account.id})`;

/** A record by its kind, its name (a transaction's title) and its id. */
function named(
  kind: string,
  record: { id: string } & ({ name: string } | { title: string }),
) {
  const name = "name" in record ? record.name : record.title;
  return `${kind} ${quoted(name)} (${record.id})`;
}

const recordPlace = (
  account: BackupAccount,
  kind: string,
  record: Parameters<typeof named>[1],
) => `Account ${quoted(account.name)}, ${named(kind, record)}`;

const transactionPlace = (
  account: BackupAccount,
  transaction: BackupTransaction,
) => recordPlace(account, "transaction", transaction);

function refuse(place: string, problem: string): never {
  throw new Error(`${place}: ${problem}`);
}

function bounded(place: string, texts: Record<string, string | null>): void {
  for (const [field, text] of Object.entries(texts)) {
    if (text !== null && text.length > MAX_TEXT_LENGTH) {
      refuse(
        place,
        `its ${field} is longer than ${MAX_TEXT_LENGTH.toLocaleString("en-US")} characters.`,
      );
    }
  }
}

/** Notes `id` as used by a record of `kind`; a second use is refused. */
function claim(used: Set<string>, id: string, kind: string, place: string) {
  if (used.has(id)) refuse(place, `another ${kind} has the same id.`);
  used.add(id);
}

/** Every record's texts and id, in document order; answers where each category is. */
function indexRecords(document: BackupDocument): Records {
  const used = {
    account: new Set<string>(),
    category: new Set<string>(),
    "sub-category": new Set<string>(),
    transaction: new Set<string>(),
    widget: new Set<string>(),
  };
  const records: Records = { categories: new Map(), subCategories: new Map() };
  for (const account of document) {
    const place = accountPlace(account);
    bounded(place, { name: account.name, currency: account.currency });
    claim(used.account, account.id, "account", place);
    for (const category of account.categories) {
      const place = recordPlace(account, "category", category);
      bounded(place, { name: category.name });
      claim(used.category, category.id, "category", place);
      records.categories.set(category.id, { record: category, account });
      for (const sub of category.subCategories) {
        const place = recordPlace(account, "sub-category", sub);
        bounded(place, { name: sub.name });
        claim(used["sub-category"], sub.id, "sub-category", place);
        records.subCategories.set(sub.id, { record: sub, category });
      }
    }
    for (const transaction of account.transactions) {
      const place = transactionPlace(account, transaction);
      const { title, description, payee } = transaction;
      bounded(place, { title, description, payee });
      claim(used.transaction, transaction.id, "transaction", place);
    }
    for (const widget of account.widgets) {
      const place = recordPlace(account, "widget", widget);
      bounded(place, { name: widget.name });
      claim(used.widget, widget.id, "widget", place);
    }
  }
  return records;
}

/**
 * A transaction's category belongs to its account, and its sub-category, when it has one, stands
 * under that category: the category tree's moves carry the transactions along, so the program
 * never stores one without the other.
 */
function checkReferences(document: BackupDocument, records: Records): void {
  for (const account of document) {
    for (const transaction of account.transactions) {
      const problem = referenceProblem(account, transaction, records);
      if (problem) refuse(transactionPlace(account, transaction), problem);
    }
  }
}

function referenceProblem(
  account: BackupAccount,
  { categoryId, subCategoryId }: BackupTransaction,
  records: Records,
): string | undefined {
  const category =
    categoryId === null ? undefined : records.categories.get(categoryId);
  if (categoryId !== null) {
    if (!category) return `its category ${categoryId} is not in the backup.`;
    if (category.account !== account) {
      return `its category ${quoted(category.record.name)} (${categoryId}) belongs to account ${quoted(category.account.name)}.`;
    }
  }
  if (subCategoryId === null) return undefined;
  const sub = records.subCategories.get(subCategoryId);
  if (!sub) return `its sub-category ${subCategoryId} is not in the backup.`;
  if (sub.category.id === categoryId) return undefined;
  const parent = `its sub-category ${quoted(sub.record.name)} (${subCategoryId}) belongs to category ${quoted(sub.category.name)} (${sub.category.id})`;
  return category
    ? `${parent}, not to its category ${quoted(category.record.name)} (${categoryId}).`
    : `${parent}, but it has no category.`;
}

interface Entry {
  account: BackupAccount;
  transaction: BackupTransaction;
  /** The day as the database holds it. */
  day: number;
}

/**
 * Orders number the transactions of one day 0, 1, 2, … across all accounts, as the unique index
 * on (date, order) and the ledger operations keep them.
 */
function checkOrders(entries: Entry[]): void {
  for (const { account, transaction } of entries) {
    const { order } = transaction;
    if (!Number.isSafeInteger(order) || order < 0) {
      refuse(
        transactionPlace(account, transaction),
        `its order is ${order}, not a whole number from 0 up.`,
      );
    }
  }
  const days = groupBy(entries, (entry) => entry.day);
  for (const [, day] of [...days].sort(([a], [b]) => a - b)) {
    day.sort((a, b) => a.transaction.order - b.transaction.order);
    day.forEach(({ account, transaction }, expected) => {
      const { order, date } = transaction;
      const place = transactionPlace(account, transaction);
      const previous = day[expected - 1];
      if (previous?.transaction.order === order) {
        refuse(
          place,
          `its order ${order} on its day, ${date}, is also that of ${named("transaction", previous.transaction)} of account ${quoted(previous.account.name)}.`,
        );
      }
      if (order !== expected) {
        refuse(
          place,
          `its order is ${order} where ${expected} comes next on its day, ${date}: a day's orders run 0, 1, 2, … across all accounts.`,
        );
      }
    });
  }
}

/**
 * Each balance is the account's previous balance, in ascending (date, order), plus the
 * transaction's own amount, from 0 before the first: the one double-precision addition the
 * ledger makes for each row, so a ledger the program kept matches exactly, to the last bit.
 */
function checkBalances(entries: Entry[]): void {
  for (const ledger of groupBy(entries, (entry) => entry.account).values()) {
    ledger.sort(
      (a, b) => a.day - b.day || a.transaction.order - b.transaction.order,
    );
    let before = 0;
    for (const { account, transaction } of ledger) {
      const { balance, amount } = transaction;
      if (balance !== before + amount) {
        refuse(
          transactionPlace(account, transaction),
          `its balance is ${balance}, but the balance before it plus its amount is ${before + amount}.`,
        );
      }
      before = balance;
    }
  }
}

/** Throws, naming the first offending record, unless the document can replace the stored records. */
export function checkBackupDocument(document: BackupDocument): void {
  checkReferences(document, indexRecords(document));
  const entries = document.flatMap((account) =>
    account.transactions.map((transaction) => ({
      account,
      transaction,
      day: toSeconds(new Date(transaction.date)),
    })),
  );
  checkOrders(entries);
  checkBalances(entries);
}
