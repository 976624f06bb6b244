import { render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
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

  describe("in a body of a measured width", () => {
    afterEach(() => {
      vi.unstubAllGlobals();
      vi.restoreAllMocks();
    });

    // The body reports `width`; a value's text is 0.6 of its font size wide per character.
    function renderMeasured(width: number, value: string) {
      vi.stubGlobal(
        "ResizeObserver",
        class {
          constructor(private report: ResizeObserverCallback) {}
          observe(target: Element) {
            const box = [{ inlineSize: width, blockSize: 165 }];
            this.report(
              [
                {
                  target,
                  contentBoxSize: box,
                } as unknown as ResizeObserverEntry,
              ],
              this,
            );
          }
          unobserve() {}
          disconnect() {}
        },
      );
      vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockImplementation(
        function (this: HTMLElement) {
          const size = Number.parseFloat(this.style.fontSize) || 0;
          return this.textContent.length * 0.6 * size;
        },
      );
      render(<CardBody column="Sum" row={{ value }} height={165} />);
      return screen.getByText(value).style.fontSize;
    }

    it.each([
      // 4.2 px per px of size; 584 px of room would take 139 px: the height's 123 px
      [600, "-1234.5", "123px"],
      [400, "-1234.5", "91px"], // 384 / 4.2
      [80, "-1234.5", "15px"], // 64 / 4.2
      [60, "-1234567.89", "12px"], // 44 / 6.6 is below the least size
    ])("%i px wide, shows %s at %s", (width, value, size) => {
      expect(renderMeasured(width, value)).toBe(size);
    });
  });
});
