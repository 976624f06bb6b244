import { render, screen } from "@testing-library/react";
import type { ComponentProps } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import "./test-dom";
import {
  ChartContainer,
  ChartLegendContent,
  ChartTooltipContent,
  chartStyleText,
  type ChartConfig,
} from "./chart";

// jsdom does no layout; the chart's responsive container needs a size to render its child.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe("chart colours", () => {
  it("writes one block per theme with a line per coloured entry", () => {
    const config: ChartConfig = {
      income: { label: "Income", color: "var(--chart-1)" },
      spent: { label: "Spent", theme: { light: "#111", dark: "#eee" } },
      other: { label: "Other" },
    };
    expect(chartStyleText("chart-a", config)).toBe(
      [
        "\n [data-chart=chart-a] {",
        "  --color-income: var(--chart-1);",
        "  --color-spent: #111;",
        "}\n",
        "\n.dark [data-chart=chart-a] {",
        "  --color-income: var(--chart-1);",
        "  --color-spent: #eee;",
        "}\n",
      ].join("\n"),
    );
  });

  it("leaves an empty line for an entry without a colour for that theme", () => {
    const config = {
      a: { color: "red" },
      b: { theme: { light: "blue" } },
    } as unknown as ChartConfig;
    expect(chartStyleText("chart-x", config)).toContain(
      "{\n  --color-a: red;\n\n}",
    );
  });

  it("renders no style element when no entry has a colour", () => {
    const { container } = render(
      <ChartContainer config={{ income: { label: "Income" } }}>
        <svg />
      </ChartContainer>,
    );
    expect(container.querySelector("style")).toBeNull();
  });

  it("scopes each chart's colours to its own identifier", () => {
    const config: ChartConfig = { key0: { color: "var(--chart-2)" } };
    const { container } = render(
      <>
        <ChartContainer config={config}>
          <svg />
        </ChartContainer>
        <ChartContainer config={config}>
          <svg />
        </ChartContainer>
        <ChartContainer id="pie" config={config}>
          <svg />
        </ChartContainer>
      </>,
    );
    const charts = [...container.querySelectorAll('[data-slot="chart"]')];
    const ids = charts.map((chart) => chart.getAttribute("data-chart") ?? "");
    expect(new Set(ids).size).toBe(3);
    expect(ids[2]).toBe("chart-pie");
    charts.forEach((chart, i) => {
      expect(ids[i]).toMatch(/^chart-[^:\s]+$/);
      const css = chart.querySelector("style")?.textContent ?? "";
      const scopes = [...css.matchAll(/\[data-chart=([^\]]+)\]/g)].map(
        (m) => m[1],
      );
      expect(scopes).toEqual([ids[i], ids[i]]);
    });
  });
});

const config: ChartConfig = {
  income: { label: "Income", color: "var(--chart-1)" },
  spent: { label: "Spent", color: "var(--chart-2)" },
};
const income = {
  dataKey: "income",
  name: "income",
  value: 1234.5,
  color: "var(--color-income)",
  payload: { x: "Jan", income: 1234.5 },
  graphicalItemId: "bar-income",
};

function Tooltip(props: ComponentProps<typeof ChartTooltipContent>) {
  return (
    <ChartContainer config={config}>
      <ChartTooltipContent active label="Jan" {...props} />
    </ChartContainer>
  );
}

describe("ChartTooltipContent", () => {
  it.each([
    ["line", "one item", "nested", [income]],
    ["dashed", "one item", "nested", [income]],
    ["dot", "one item", "above", [income]],
    [
      "line",
      "two items",
      "above",
      [income, { ...income, dataKey: "spent", name: "spent" }],
    ],
  ] as const)(
    "the %s indicator over %s puts the heading %s",
    (indicator, _, where, payload) => {
      render(<Tooltip indicator={indicator} payload={payload} />);
      const heading = screen.getByText("Jan");
      const series = screen.getByText("Income");
      expect(heading.parentElement === series.parentElement).toBe(
        where === "nested",
      );
    },
  );

  it("shows labels from the config and values in the locale's number format", () => {
    render(
      <Tooltip
        payload={[
          income,
          { ...income, dataKey: "spent", name: "spent", value: 0 },
        ]}
      />,
    );
    expect(screen.getByText("Income")).toBeTruthy();
    expect(screen.getByText("Spent")).toBeTruthy();
    expect(screen.getByText((1234.5).toLocaleString())).toBeTruthy();
    expect(screen.getByText("0")).toBeTruthy();
  });

  it.each([
    [
      "hideLabel shows no heading",
      { hideLabel: true, payload: [income] },
      false,
      true,
    ],
    [
      "an item without a value shows no number",
      { payload: [{ ...income, value: undefined }] },
      true,
      false,
    ],
  ])("%s", (_, props, heading, number) => {
    render(<Tooltip {...props} />);
    expect(screen.queryByText("Jan") !== null).toBe(heading);
    expect(screen.queryByText((1234.5).toLocaleString()) !== null).toBe(number);
  });

  it("renders nothing while inactive or without payload", () => {
    const { container } = render(
      <>
        <Tooltip active={false} payload={[income]} />
        <Tooltip payload={[]} />
      </>,
    );
    const bodies = container.querySelectorAll(".recharts-responsive-container");
    expect(bodies).toHaveLength(2);
    bodies.forEach((body) => expect(body.textContent).toBe(""));
  });

  it("fails outside a ChartContainer", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() =>
      render(<ChartTooltipContent active payload={[income]} />),
    ).toThrow("useChart must be used within a <ChartContainer />");
  });
});

describe("ChartLegendContent", () => {
  it("takes each item's series from the name key of its data", () => {
    const slices: ChartConfig = {
      key0: { label: "Food", color: "var(--chart-2)" },
      key1: { label: "Rent", color: "var(--chart-3)" },
    };
    const payload = ["key0", "key1"].map((key, i) => ({
      value: `slice ${i}`,
      dataKey: "value",
      color: `var(--color-${key})`,
      payload: { key, value: 10 * (i + 1) },
    }));
    render(
      <ChartContainer config={slices}>
        <ChartLegendContent nameKey="key" payload={payload} />
      </ChartContainer>,
    );
    expect(screen.getByText("Food")).toBeTruthy();
    expect(screen.getByText("Rent")).toBeTruthy();
    expect(screen.queryByText("slice 0")).toBeNull();
  });
});
