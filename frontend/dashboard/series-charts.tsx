import {
  Area,
  AreaChart,
  Bar,
  BarChart,
  CartesianGrid,
  Line,
  LineChart,
  Tooltip,
  XAxis,
} from "recharts";
import {
  ChartContainer,
  ChartTooltipContent,
  type ChartConfig,
} from "@/ui/chart";
import type { SeriesData } from "./series-pivot";
import { chartHeight, seriesColor } from "./widget-display";

export interface SeriesGrouping {
  isStacked: boolean;
  lineType?: "Line" | "Area";
}

// Series are labelled with their own names and take their colours from the palette by index.
const seriesConfig = (keys: string[]): ChartConfig =>
  Object.fromEntries(keys.map((key) => [key, { label: key }]));

// Stacked series share one stack; side-by-side series have one each.
const stackOf = (grouping: SeriesGrouping | null, index: number) =>
  grouping?.isStacked ? "0" : String(index);

function SeriesBox({
  data,
  height,
  children,
}: {
  data: SeriesData;
  height: number;
  children: React.ComponentProps<typeof ChartContainer>["children"];
}) {
  return (
    <div className="h-full w-full p-4">
      <ChartContainer
        config={seriesConfig(data.keys)}
        className="w-full"
        style={{ height: chartHeight(height) }}
      >
        {children}
      </ChartContainer>
    </div>
  );
}

// Marks are drawn at once, without the charting library's entrance animation: each of its
// frames renders the whole chart again, which holds back the other widgets of a dashboard
// while they load together.

// Only horizontal lines are drawn; the vertical ones are not worked out either, which would
// measure every tick label of the x axis a second time.
const grid = (
  <CartesianGrid vertical={false} verticalCoordinatesGenerator={() => []} />
);

const tooltip = (
  <Tooltip cursor={false} content={<ChartTooltipContent indicator="line" />} />
);

export function BarChartBody({
  data,
  grouping,
  height,
}: {
  data: SeriesData;
  grouping: SeriesGrouping | null;
  height: number;
}) {
  return (
    <SeriesBox data={data} height={height}>
      <BarChart accessibilityLayer data={data.values}>
        {grid}
        <XAxis dataKey="x" tickLine={false} axisLine={false} tickMargin={10} />
        {tooltip}
        {data.keys.map((key, index) => (
          <Bar
            key={key}
            dataKey={key}
            fill={seriesColor(index)}
            stackId={stackOf(grouping, index)}
            isAnimationActive={false}
          />
        ))}
      </BarChart>
    </SeriesBox>
  );
}

export function LineChartBody({
  data,
  grouping,
  height,
}: {
  data: SeriesData;
  grouping: SeriesGrouping | null;
  height: number;
}) {
  // The first and last labels always stay; those between are thinned to fit.
  const axis = (
    <XAxis
      dataKey="x"
      tickLine={false}
      axisLine={false}
      tickMargin={10}
      interval="preserveStartEnd"
    />
  );
  if (grouping?.lineType === "Area") {
    return (
      <SeriesBox data={data} height={height}>
        <AreaChart accessibilityLayer data={data.values}>
          {grid}
          {axis}
          {tooltip}
          {data.keys.map((key, index) => (
            <Area
              key={key}
              dataKey={key}
              type="monotone"
              fill={seriesColor(index)}
              fillOpacity={0.4}
              stroke={seriesColor(index)}
              strokeWidth={2}
              dot={false}
              isAnimationActive={false}
              stackId={stackOf(grouping, index)}
            />
          ))}
        </AreaChart>
      </SeriesBox>
    );
  }
  return (
    <SeriesBox data={data} height={height}>
      <LineChart accessibilityLayer data={data.values}>
        {grid}
        {axis}
        {tooltip}
        {data.keys.map((key, index) => (
          <Line
            key={key}
            dataKey={key}
            type="monotone"
            stroke={seriesColor(index)}
            strokeWidth={2}
            dot={false}
            isAnimationActive={false}
          />
        ))}
      </LineChart>
    </SeriesBox>
  );
}
