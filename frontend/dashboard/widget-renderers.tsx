import { useSuspenseQuery } from "@tanstack/react-query";
import { memo } from "react";
import { CardBody } from "./card-body";
import { PieChartBody } from "./pie-chart-body";
import { BarChartBody, LineChartBody } from "./series-charts";
import { TableBodyView } from "./table-body";
import {
  cardDataQuery,
  pieDataQuery,
  seriesDataQuery,
  tableDataQuery,
} from "./widget-queries";
import type {
  CardConfig,
  LineChartConfig,
  PieChartConfig,
  SeriesChartConfig,
  StoredWidgetConfig,
  TableConfig,
} from "./widget.type";

interface RendererProps<C> {
  accountId: string;
  config: C & { name?: string };
  /** The body's height in pixels. */
  height: number;
}

export function BarChartWidget({
  accountId,
  config,
  height,
}: RendererProps<SeriesChartConfig>) {
  const { data } = useSuspenseQuery(seriesDataQuery(accountId, config));
  return <BarChartBody data={data} grouping={config.groupBy} height={height} />;
}

export function LineChartWidget({
  accountId,
  config,
  height,
}: RendererProps<LineChartConfig>) {
  const { data } = useSuspenseQuery(seriesDataQuery(accountId, config));
  return (
    <LineChartBody data={data} grouping={config.groupBy} height={height} />
  );
}

export function PieChartWidget({
  accountId,
  config,
  height,
}: RendererProps<PieChartConfig>) {
  const { data } = useSuspenseQuery(pieDataQuery(accountId, config));
  return <PieChartBody rows={data} height={height} />;
}

export function TableWidget({
  accountId,
  config,
  height,
}: RendererProps<TableConfig>) {
  const { data } = useSuspenseQuery(tableDataQuery(accountId, config));
  return (
    <TableBodyView
      columns={config.tableColumns.map((entry) => entry.column)}
      rows={data}
      height={height}
    />
  );
}

export function CardWidget({
  accountId,
  config,
  height,
}: RendererProps<CardConfig>) {
  const { data } = useSuspenseQuery(cardDataQuery(accountId, config));
  return <CardBody column={config.displayValue} row={data} height={height} />;
}

/**
 * The renderer of the configuration's type; nothing for a type it does not know. Drawn again
 * only when its account, configuration or height changes, not whenever its card renders (its
 * menu opening, for one).
 */
export const WidgetRenderer = memo(function WidgetRenderer({
  accountId,
  config,
  height,
}: {
  accountId: string;
  config: StoredWidgetConfig;
  height: number;
}) {
  switch (config.type) {
    case "Bar Chart":
      return (
        <BarChartWidget accountId={accountId} config={config} height={height} />
      );
    case "Line Chart":
      return (
        <LineChartWidget
          accountId={accountId}
          config={config}
          height={height}
        />
      );
    case "Pie Chart":
      return (
        <PieChartWidget accountId={accountId} config={config} height={height} />
      );
    case "Table":
      return (
        <TableWidget accountId={accountId} config={config} height={height} />
      );
    case "Card":
      return (
        <CardWidget accountId={accountId} config={config} height={height} />
      );
    default:
      return null;
  }
});
