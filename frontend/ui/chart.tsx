import {
  createContext,
  useContext,
  useId,
  type ComponentProps,
  type ComponentType,
  type CSSProperties,
  type ReactNode,
} from "react";
import {
  ResponsiveContainer,
  type LegendPayload,
  type TooltipPayloadEntry,
} from "recharts";
import { mergeClassNames } from "./merge-class-names";
import { TruncatedText } from "./truncated-text";

// The selector prefix of each theme's colour block, in the order the blocks are written.
const THEMES = { light: "", dark: ".dark" } as const;
type Theme = keyof typeof THEMES;

export type ChartConfigEntry = {
  label?: ReactNode;
  icon?: ComponentType;
} & (
  | { color?: string; theme?: never }
  | { color?: never; theme: Record<Theme, string> }
);

/** Series key (a data key, or a value named by a name key) -> its label, icon and colour. */
export type ChartConfig = Record<string, ChartConfigEntry>;

const ChartContext = createContext<{ config: ChartConfig } | null>(null);

export function useChart() {
  const context = useContext(ChartContext);
  if (!context) {
    throw new Error("useChart must be used within a <ChartContainer />");
  }
  return context;
}

export function ChartContainer({
  id,
  className,
  children,
  config,
  ...props
}: ComponentProps<"div"> & {
  config: ChartConfig;
  children: ComponentProps<typeof ResponsiveContainer>["children"];
}) {
  const uniqueId = useId();
  // The identifier stands unquoted in an attribute selector, so it must not hold ":".
  const chartId = `chart-${id || uniqueId.replace(/:/g, "")}`;

  return (
    <ChartContext.Provider value={{ config }}>
      <div
        data-slot="chart"
        data-chart={chartId}
        className={mergeClassNames(
          "flex aspect-video justify-center text-xs [&_.recharts-cartesian-axis-tick_text]:fill-muted-foreground [&_.recharts-cartesian-grid_line[stroke='#ccc']]:stroke-border/50 [&_.recharts-curve.recharts-tooltip-cursor]:stroke-border [&_.recharts-dot[stroke='#fff']]:stroke-transparent [&_.recharts-layer]:outline-hidden [&_.recharts-polar-grid_[stroke='#ccc']]:stroke-border [&_.recharts-radial-bar-background-sector]:fill-muted [&_.recharts-rectangle.recharts-tooltip-cursor]:fill-muted [&_.recharts-reference-line_[stroke='#ccc']]:stroke-border [&_.recharts-sector]:outline-hidden [&_.recharts-sector[stroke='#fff']]:stroke-transparent [&_.recharts-surface]:outline-hidden",
          className,
        )}
        {...props}
      >
        <ChartStyle id={chartId} config={config} />
        <ResponsiveContainer width="100%" height="100%">
          {children}
        </ResponsiveContainer>
      </div>
    </ChartContext.Provider>
  );
}

/**
 * The text of the chart's colour variables: "--color-<key>" for every configured colour, one
 * block per theme, scoped to this chart's element.
 */
export function chartStyleText(id: string, config: ChartConfig): string | null {
  const coloured = Object.entries(config).filter(
    ([, entry]) => entry.theme || entry.color,
  );
  if (coloured.length === 0) return null;
  return Object.entries(THEMES)
    .map(([theme, prefix]) => {
      const lines = coloured.map(([key, entry]) => {
        const color = entry.theme?.[theme as Theme] || entry.color;
        return color ? `  --color-${key}: ${color};` : "";
      });
      return `\n${prefix} [data-chart=${id}] {\n${lines.join("\n")}\n}\n`;
    })
    .join("\n");
}

// Written as text, never as markup, so no configuration value can add elements to the page.
export function ChartStyle({
  id,
  config,
}: {
  id: string;
  config: ChartConfig;
}) {
  const text = chartStyleText(id, config);
  return text === null ? null : <style>{text}</style>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

// Finds the configuration of one tooltip or legend item: under the text the item (or the data
// point behind it) holds at `key`, else under `key` itself.
function configOfItem(config: ChartConfig, item: unknown, key: string) {
  if (!isRecord(item)) return undefined;
  const data = isRecord(item.payload) ? item.payload : undefined;
  let lookup = key;
  if (typeof item[key] === "string") lookup = item[key];
  else if (data && typeof data[key] === "string") lookup = data[key];
  return lookup in config ? config[lookup] : config[key];
}

// The first key that is a non-empty text or a number, else "value". A data key can also be a
// function, which names no series.
function firstKey(...keys: unknown[]): string {
  for (const key of keys) {
    if ((typeof key === "string" || typeof key === "number") && key) {
      return String(key);
    }
  }
  return "value";
}

function formatValue(value: TooltipPayloadEntry["value"]) {
  return typeof value === "number" ? value.toLocaleString() : String(value);
}

type ItemFormatter = (
  value: TooltipPayloadEntry["value"],
  name: TooltipPayloadEntry["name"],
  item: TooltipPayloadEntry,
  index: number,
  itemPayload: unknown,
) => ReactNode;

export type ChartTooltipContentProps = Omit<ComponentProps<"div">, "color"> & {
  active?: boolean;
  payload?: readonly TooltipPayloadEntry[];
  label?: ReactNode;
  indicator?: "dot" | "line" | "dashed";
  hideLabel?: boolean;
  hideIndicator?: boolean;
  labelFormatter?: (
    value: ReactNode,
    payload: readonly TooltipPayloadEntry[],
  ) => ReactNode;
  labelClassName?: string;
  formatter?: ItemFormatter;
  color?: string;
  nameKey?: string;
  labelKey?: string;
};

/** The body of the charting library's tooltip, labelled and coloured from the chart config. */
export function ChartTooltipContent({
  active,
  payload,
  className,
  indicator = "dot",
  hideLabel = false,
  hideIndicator = false,
  label,
  labelFormatter,
  labelClassName,
  formatter,
  color,
  nameKey,
  labelKey,
}: ChartTooltipContentProps) {
  const { config } = useChart();
  if (!active || !payload?.length) return null;

  const heading = tooltipHeading();
  const nestLabel = payload.length === 1 && indicator !== "dot";

  function tooltipHeading() {
    if (hideLabel || !payload?.length) return null;
    const [first] = payload;
    const key = firstKey(labelKey, first?.dataKey, first?.name);
    const entry = configOfItem(config, first, key);
    const value =
      !labelKey && typeof label === "string"
        ? config[label]?.label || label
        : entry?.label;
    const shown = labelFormatter ? labelFormatter(value, payload) : value;
    if (shown === undefined || shown === null || shown === "") return null;
    return (
      <div className={mergeClassNames("font-medium", labelClassName)}>
        {shown}
      </div>
    );
  }

  return (
    <div
      className={mergeClassNames(
        "grid w-max min-w-[8rem] items-start gap-1.5 rounded-lg border border-border/50 bg-background px-2.5 py-1.5 text-xs shadow-xl",
        className,
      )}
    >
      {nestLabel ? null : heading}
      <div className="grid gap-1.5">
        {payload.map((item, index) => {
          const key = firstKey(nameKey, item.name, item.dataKey);
          const entry = configOfItem(config, item, key);
          const data: unknown = item.payload;
          const indicatorColor =
            color ||
            (isRecord(data) && typeof data.fill === "string" && data.fill) ||
            item.color;
          const hasValue = item.value !== undefined && item.value !== null;

          return (
            <div
              key={String(item.dataKey)}
              className={mergeClassNames(
                "flex w-full flex-wrap items-stretch gap-2 [&>svg]:h-2.5 [&>svg]:w-2.5 [&>svg]:text-muted-foreground",
                indicator === "dot" && "items-center",
              )}
            >
              {formatter && hasValue && item.name !== undefined ? (
                formatter(item.value, item.name, item, index, item.payload)
              ) : (
                <>
                  {entry?.icon ? (
                    <entry.icon />
                  ) : (
                    !hideIndicator && (
                      <div
                        className={mergeClassNames(
                          "shrink-0 rounded-[2px] border-(--color-border) bg-(--color-bg)",
                          indicator === "dot" && "h-2.5 w-2.5",
                          indicator === "line" && "w-1",
                          indicator === "dashed" &&
                            "w-0 border-[1.5px] border-dashed bg-transparent",
                          nestLabel && indicator === "dashed" && "my-0.5",
                        )}
                        style={
                          {
                            "--color-bg": indicatorColor,
                            "--color-border": indicatorColor,
                          } as CSSProperties
                        }
                      />
                    )
                  )}
                  <div
                    className={mergeClassNames(
                      // The gap keeps a long series name off its value.
                      "flex flex-1 justify-between gap-4 leading-none",
                      nestLabel ? "items-end" : "items-center",
                    )}
                  >
                    <div className="grid gap-1.5">
                      {nestLabel ? heading : null}
                      <span className="text-muted-foreground">
                        {entry?.label || item.name}
                      </span>
                    </div>
                    {hasValue && (
                      <span className="font-mono font-medium text-foreground tabular-nums">
                        {formatValue(item.value)}
                      </span>
                    )}
                  </div>
                </>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}

/** The body of the charting library's legend, labelled from the chart config. */
export function ChartLegendContent({
  className,
  hideIcon = false,
  payload,
  verticalAlign = "bottom",
  nameKey,
}: Omit<ComponentProps<"div">, "children"> & {
  payload?: readonly LegendPayload[];
  hideIcon?: boolean;
  verticalAlign?: "top" | "bottom";
  nameKey?: string;
}) {
  const { config } = useChart();
  if (!payload?.length) return null;

  return (
    <div
      className={mergeClassNames(
        "flex items-center justify-center gap-4",
        verticalAlign === "top" ? "pb-3" : "pt-3",
        className,
      )}
    >
      {payload.map((item) => {
        const key = firstKey(nameKey, item.dataKey);
        const entry = configOfItem(config, item, key);
        return (
          <div
            key={String(item.value)}
            className="flex max-w-full items-center gap-1.5 [&>svg]:h-3 [&>svg]:w-3 [&>svg]:text-muted-foreground"
          >
            {entry?.icon && !hideIcon ? (
              <entry.icon />
            ) : (
              <div
                className="h-2 w-2 shrink-0 rounded-[2px]"
                style={{ backgroundColor: item.color }}
              />
            )}
            {/* A series named by the user takes one line, cut when wider than the legend. */}
            {typeof entry?.label === "string" ? (
              <TruncatedText text={entry.label} />
            ) : (
              entry?.label
            )}
          </div>
        );
      })}
    </div>
  );
}
