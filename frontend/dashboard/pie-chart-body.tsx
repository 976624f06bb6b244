import { useMemo } from "react";
import { Legend, Pie, PieChart, Tooltip } from "recharts";
import {
  ChartContainer,
  ChartLegendContent,
  ChartTooltipContent,
  type ChartConfig,
} from "@/ui/chart";
import { pieLegendMaxHeight, sliceColor } from "./widget-display";

/** One slice as the pie statement answers it. */
export interface PieRow {
  group: string | number;
  value: number;
}

/** Each slice n is keyed "key<n>" and filled with the colour variable its key configures. */
export function pieSlices(rows: PieRow[]) {
  const slices = rows.map((row, n) => ({
    group: row.group,
    value: row.value,
    key: `key${n}`,
    fill: `var(--color-key${n})`,
  }));
  const config: ChartConfig = Object.fromEntries(
    slices.map((slice, n) => [
      slice.key,
      { label: slice.group, color: sliceColor(n) },
    ]),
  );
  return { slices, config };
}

export function PieChartBody({
  rows,
  height,
}: {
  rows: PieRow[];
  height: number;
}) {
  const { slices, config } = useMemo(() => pieSlices(rows), [rows]);
  return (
    <div className="h-full w-full">
      <ChartContainer config={config} className="w-full" style={{ height }}>
        <PieChart>
          <Tooltip cursor={false} content={<ChartTooltipContent hideLabel />} />
          <Pie
            data={slices}
            dataKey="value"
            nameKey="key"
            // Drawn at once, as the series charts are.
            isAnimationActive={false}
          />
          <Legend
            wrapperStyle={{
              maxHeight: pieLegendMaxHeight(height),
              overflow: "hidden",
            }}
            content={
              <ChartLegendContent
                nameKey="key"
                className="-translate-y-2 flex-wrap gap-2 *:basis-1/4 *:justify-center"
              />
            }
          />
        </PieChart>
      </ChartContainer>
    </div>
  );
}
