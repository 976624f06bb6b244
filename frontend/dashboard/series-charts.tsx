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
import { useMemo, useRef, useState } from "react";
import { useResizeObserver } from "use-resize-observer";
import {
  ChartContainer,
  ChartTooltipContent,
  type ChartConfig,
} from "@/ui/chart";
import {
  labelTextWidth,
  thinnedTicks,
  type TextWidth,
  type TickKeeping,
  type TickPlacement,
} from "./axis-ticks";
import type { SeriesData, SeriesRecord } from "./series-pivot";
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

// The library's margin around the plot on every side.
const chartMargin = 5;

/**
 * The box of a bar or line chart. The chart is drawn once the box's width is known, with its x
 * axis labels thinned for that width (`axisTicks`).
 */
function SeriesBox({
  data,
  height,
  placement,
  keeping,
  children,
}: {
  data: SeriesData;
  height: number;
  placement: TickPlacement;
  keeping: TickKeeping;
  children: (axisTicks: SeriesRecord["x"][] | undefined) => React.ReactNode;
}) {
  const element = useRef<HTMLDivElement>(null);
  const [box, setBox] = useState<{ width: number; textWidth?: TextWidth }>({
    width: 0,
  });
  useResizeObserver({
    ref: element,
    box: "content-box",
    onResize: (size) => {
      const width = Math.round(size.width ?? 0);
      setBox((previous) =>
        previous.width === width
          ? previous
          : {
              width,
              textWidth: element.current
                ? labelTextWidth(element.current)
                : undefined,
            },
      );
    },
  });
  const config = useMemo(() => seriesConfig(data.keys), [data.keys]);
  const axisTicks = useMemo(
    () =>
      box.width > 0 && box.textWidth
        ? thinnedTicks(
            data.values.map((record) => record.x),
            chartMargin,
            box.width - chartMargin,
            placement,
            keeping,
            box.textWidth,
          )
        : undefined,
    [data.values, box, placement, keeping],
  );
  return (
    <div className="h-full w-full p-4">
      <ChartContainer
        ref={element}
        config={config}
        className="w-full"
        style={{ height: chartHeight(height) }}
      >
        {box.width > 0 ? children(axisTicks) : null}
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
    <SeriesBox data={data} height={height} placement="band" keeping="end">
      {(axisTicks) => (
        <BarChart accessibilityLayer data={data.values}>
          {grid}
          <XAxis
            dataKey="x"
            ticks={axisTicks}
            tickLine={false}
            axisLine={false}
            tickMargin={10}
          />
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
      )}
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
  const axis = (axisTicks: SeriesRecord["x"][] | undefined) => (
    <XAxis
      dataKey="x"
      ticks={axisTicks}
      tickLine={false}
      axisLine={false}
      tickMargin={10}
      interval="preserveStartEnd"
    />
  );
  if (grouping?.lineType === "Area") {
    return (
      <SeriesBox
        data={data}
        height={height}
        placement="point"
        keeping="startEnd"
      >
        {(axisTicks) => (
          <AreaChart accessibilityLayer data={data.values}>
            {grid}
            {axis(axisTicks)}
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
        )}
      </SeriesBox>
    );
  }
  return (
    <SeriesBox data={data} height={height} placement="point" keeping="startEnd">
      {(axisTicks) => (
        <LineChart accessibilityLayer data={data.values}>
          {grid}
          {axis(axisTicks)}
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
      )}
    </SeriesBox>
  );
}
