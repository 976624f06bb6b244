import { queryOptions } from "@tanstack/react-query";
import { appDb, QueryKeys } from "@/storage";
import type { TransactionFilterValues } from "./transaction-filters";
import { readAccount, readTransactionList } from "./transaction-reads";

/** The cache key of an account's list under a filter: the only key with the account second. */
export const transactionListKey = (
  accountId: string,
  filters: TransactionFilterValues,
) => [QueryKeys.transaction, accountId, filters] as const;

/** The transactions page's list: the account's transactions that pass the applied filter. */
export const transactionListQuery = (
  accountId: string,
  filters: TransactionFilterValues,
) =>
  queryOptions({
    queryKey: transactionListKey(accountId, filters),
    queryFn: () => readTransactionList(appDb, accountId, filters),
    // A reloaded row never equals its cached copy (its day is a new date value), so keeping
    // equal parts of the old list would only walk and copy tens of thousands of rows.
    structuralSharing: false,
  });

/** The account of the route; null when no account has its id. */
export const routeAccountQuery = (accountId: string) =>
  queryOptions({
    queryKey: [QueryKeys.account, accountId],
    queryFn: () => readAccount(appDb, accountId),
  });
