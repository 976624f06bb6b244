// The dashboard's queries: `widgetListQuery`, the account's widgets.
import { queryOptions } from "@tanstack/react-query";
import { appDb, QueryKeys } from "@/storage";
import { readWidgetList } from "./widget-reads";

/**
 * The widgets of the route's account. A write to any widget invalidates ["widget"], which
 * reaches this key too.
 */
export const widgetListQuery = (accountId: string) =>
  queryOptions({
    queryKey: [QueryKeys.widget, accountId],
    queryFn: () => readWidgetList(appDb, accountId),
  });
