import type { Query, QueryClient } from "@tanstack/react-query";
import type { AppDb } from "@/storage/app-db";
import { QueryKeys } from "@/storage/query-keys";
import { startOfLocalDay } from "./ledger-day";
import type { transactionListKey } from "./transaction-queries";
import { readTransactionList, type TransactionRow } from "./transaction-reads";

type ListKey = ReturnType<typeof transactionListKey>;

const isListOf = (accountId: string) => (query: Query) =>
  query.queryKey.length === 3 &&
  query.queryKey[0] === QueryKeys.transaction &&
  query.queryKey[1] === accountId;

/** The place of the first row older than `day` in a list that runs newest first. */
function firstOlder(rows: TransactionRow[], day: Date): number {
  let [low, high] = [0, rows.length];
  while (low < high) {
    const middle = (low + high) >> 1;
    if (rows[middle].date >= day) low = middle + 1;
    else high = middle;
  }
  return low;
}

// Refreshes run one after another, so that a later write's rows are never replaced by an
// earlier read.
let previous: Promise<void> = Promise.resolve();

/**
 * After a write that changed the account's transactions of `day` and later (their rows, orders or
 * balances): each loaded list of the account rereads only its rows of that day and later, which
 * lead the list, and keeps its older rows as they are. A list that is loading, or whose reread
 * fails, reloads whole; every other transaction result reloads as after any write.
 */
export function refreshTransactionLists(
  queryClient: QueryClient,
  db: AppDb,
  accountId: string,
  day: Date,
): Promise<void> {
  const refresh = async () => {
    const from = startOfLocalDay(day);
    const lists = queryClient
      .getQueryCache()
      .findAll({ predicate: isListOf(accountId) })
      .filter(
        (query) =>
          Array.isArray(query.state.data) && query.state.fetchStatus === "idle",
      );
    await Promise.all(
      lists.map(async (query) => {
        const key = query.queryKey as ListKey;
        try {
          const lead = await readTransactionList(db, accountId, key[2], from);
          queryClient.setQueryData<TransactionRow[]>(key, (rows) =>
            rows ? [...lead, ...rows.slice(firstOlder(rows, from))] : rows,
          );
        } catch {
          void queryClient.invalidateQueries({ queryKey: key, exact: true });
        }
      }),
    );
    // The other results (title suggestions, the dashboard's figures) reload once the lists have
    // their rows, so that none of their reads, which may scan every transaction, delays the rows
    // a person waits for.
    void queryClient.invalidateQueries({
      queryKey: [QueryKeys.transaction],
      predicate: (query) => !lists.includes(query),
    });
  };
  previous = previous.then(refresh);
  return previous;
}
