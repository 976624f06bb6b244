// The dashboard's queries: `widgetListQuery` (the account's widgets) and the figures of one
// widget, `seriesDataQuery` (bar and line charts), `pieDataQuery`, `tableDataQuery` and
// `cardDataQuery`.
import { queryOptions } from "@tanstack/react-query";
import { appDb, QueryKeys } from "@/storage";
import { readWidgetList } from "./widget-reads";
import {
  loadCardData,
  loadPieData,
  loadSeriesData,
  loadTableData,
} from "./widget-statements";
import type {
  CardConfig,
  PieChartConfig,
  SeriesChartConfig,
  StoredWidgetConfig,
  TableConfig,
} from "./widget.type";

/**
 * The widgets of the route's account. A write to any widget invalidates ["widget"], which
 * reaches this key too.
 */
export const widgetListQuery = (accountId: string) =>
  queryOptions({
    queryKey: [QueryKeys.widget, accountId],
    queryFn: () => readWidgetList(appDb, accountId),
  });

// A widget's figures are keyed by "transaction", so every write to the transactions reloads
// them, then by its stored configuration (name included) and its account: equal widgets of one
// account share one load. The account comes last: a key with the account second is a
// transactions list, whose rows a save splices in place.
type Stored<T> = T & Pick<StoredWidgetConfig, "name">;

export const seriesDataQuery = (
  accountId: string,
  config: Stored<SeriesChartConfig>,
) =>
  queryOptions({
    queryKey: [QueryKeys.transaction, config, accountId],
    queryFn: () => loadSeriesData(appDb, accountId, config),
  });

export const pieDataQuery = (
  accountId: string,
  config: Stored<PieChartConfig>,
) =>
  queryOptions({
    queryKey: [QueryKeys.transaction, config, accountId],
    queryFn: () => loadPieData(appDb, accountId, config),
  });

export const tableDataQuery = (
  accountId: string,
  config: Stored<TableConfig>,
) =>
  queryOptions({
    queryKey: [QueryKeys.transaction, config, accountId],
    queryFn: () => loadTableData(appDb, accountId, config),
  });

export const cardDataQuery = (accountId: string, config: Stored<CardConfig>) =>
  queryOptions({
    queryKey: [QueryKeys.transaction, config, accountId],
    queryFn: () => loadCardData(appDb, accountId, config),
  });
