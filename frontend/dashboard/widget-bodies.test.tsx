import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import "@/ui/test-dom";
import { chartStyleText } from "@/ui/chart";
import { CardBody } from "./card-body";
import { pieSlices } from "./pie-chart-body";
import { TableBodyView } from "./table-body";

describe("pie slices", () => {
  it("key each slice, fill it from its own variable and colour six from --chart-2 round", () => {
    const rows = ["A", "B", "C", "D", "E", "N/A"].map((group, n) => ({
      group,
      value: n + 1,
    }));
    const { slices, config } = pieSlices(rows);
    expect(slices[5]).toEqual({
      group: "N/A",
      value: 6,
      key: "key5",
      fill: "var(--color-key5)",
    });
    const light = chartStyleText("chart-x", config)!.split("\n}\n")[0];
    expect(light?.split("\n").slice(2)).toEqual([
      "  --color-key0: var(--chart-2);",
      "  --color-key1: var(--chart-3);",
      "  --color-key2: var(--chart-4);",
      "  --color-key3: var(--chart-5);",
      "  --color-key4: var(--chart-1);",
      "  --color-key5: var(--chart-2);",
    ]);
  });
});

describe("TableBodyView", () => {
  it("shows the chosen columns in order, formatted, and not the columns only sorted by", () => {
    render(
      <TableBodyView
        columns={["Day", "Title", "Sum"]}
        rows={[
          {
            Day: new Date(2024, 0, 5).getTime() / 1000,
            Title: "Rent",
            Sum: -800,
            Amount: -800,
          },
          { Day: new Date(2024, 0, 6).getTime() / 1000, Title: "", Sum: null },
        ]}
        height={100}
      />,
    );
    const cells = screen
      .getAllByRole("row")
      .map((row) =>
        [...row.querySelectorAll("th, td")].map((cell) => cell.textContent),
      );
    expect(cells).toEqual([
      ["Day", "Title", "Sum"],
      ["05 Jan 2024", "Rent", "-800.00"],
      ["06 Jan 2024", "--", "0.00"],
    ]);
  });
});

describe("CardBody", () => {
  it.each([
    [165, "123px"],
    [40, "16px"],
  ])("in a body %i px high shows its value at %s", (height, size) => {
    render(<CardBody column="Count" row={{ value: 42 }} height={height} />);
    expect(screen.getByText("42").style.fontSize).toBe(size);
  });

  it("shows -- when no row matched", () => {
    render(<CardBody column="Title" row={null} height={100} />);
    screen.getByText("--");
  });
});
