import { createFileRoute } from "@tanstack/react-router";
import { component } from "@/transactions/transactions-page";
import { defaultTransactionFilters } from "@/transactions/transaction-filters";
import {
  routeAccountQuery,
  transactionListQuery,
} from "@/transactions/transaction-queries";

export const Route = createFileRoute("/$accountId/_layout/transactions")({
  // The page's reads go out as the navigation starts, while its module loads and renders, rather
  // than once it has rendered: the list of a large account is the page's longest wait. The page's
  // own queries take them over; the navigation does not wait for them.
  loader: ({ context: { queryClient }, params: { accountId } }) => {
    void queryClient.prefetchQuery(
      transactionListQuery(accountId, defaultTransactionFilters),
    );
    void queryClient.prefetchQuery(routeAccountQuery(accountId));
  },
  component,
});
