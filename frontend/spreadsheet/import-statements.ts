// The import's one write: the new categories and sub-categories, the deletion of the account's
// transactions and the insertion of the imported ones, sent together as one all-or-nothing call,
// so a refused statement leaves the database as it was.
import { toStatement } from "@/storage/atomic-write";
import type { SqlStatement } from "@/storage/sql-client";
import { deleteTransactionsClosingGaps } from "@/transactions/ledger-statements";
import type { ImportInserts } from "./import-write";

/** Every statement of the import into the account, in the order they run. */
export function importStatements(
  inserts: ImportInserts,
  accountId: string,
): SqlStatement[] {
  return [
    ...inserts.categories,
    ...deleteTransactionsClosingGaps(accountId).map(toStatement),
    ...inserts.transactions,
  ];
}
