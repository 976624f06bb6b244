import { queryOptions } from "@tanstack/react-query";
import { accounts, appDb, QueryKeys } from "@/storage";

/** Every account, in the table's stored order. */
export function accountListQueryOptions() {
  return queryOptions({
    queryKey: [QueryKeys.account],
    queryFn: () => appDb.select().from(accounts),
  });
}
