import { describe, expect, test } from "vitest";
import {
  cardFigureFontSize,
  cardFontSize,
  chartHeight,
  formatCardValue,
  formatTableCell,
  seriesColor,
  sliceColor,
  widgetBodyHeight,
} from "./widget-display";

const palette = (color: (index: number) => string, count: number) =>
  Array.from({ length: count }, (_, index) => color(index));

describe("palette", () => {
  test("six series take --chart-1 … --chart-5 and then --chart-1 again", () => {
    expect(palette(seriesColor, 6)).toEqual([
      "var(--chart-1)",
      "var(--chart-2)",
      "var(--chart-3)",
      "var(--chart-4)",
      "var(--chart-5)",
      "var(--chart-1)",
    ]);
  });

  test("six slices start at --chart-2 and come round to it", () => {
    expect(palette(sliceColor, 6)).toEqual([
      "var(--chart-2)",
      "var(--chart-3)",
      "var(--chart-4)",
      "var(--chart-5)",
      "var(--chart-1)",
      "var(--chart-2)",
    ]);
  });
});

describe("heights", () => {
  // A grid item h rows high is 100 h + 8 (h - 1) px; its card's content box is 2 px less.
  test.each([
    // card content H, body, chart, card font
    [206, 165, 133, 123],
    [98, 57, 25, 16],
    [314, 273, 241, 231],
    [41, 0, -32, 16],
  ])(
    "content %i px: body %i, chart %i, card font %i",
    (H, body, chart, font) => {
      expect(widgetBodyHeight(H)).toBe(body);
      expect(chartHeight(body)).toBe(chart);
      expect(cardFontSize(body)).toBe(font);
    },
  );
});

describe("card value size", () => {
  // A body 165 px high gives 123 px by its height; a narrow body makes the value smaller, with
  // 8 px free on either side, down to 12 px at the least.
  test.each([
    // body height, body width, value width at 1 px, font size
    [165, 0, 0, 123], // not measured yet: the height alone
    [165, 400, 2, 123], // wide enough for the full size
    [165, 80, 4, 16], // (80 - 16) / 4
    [165, 100, 3.3, 25], // 25.45, rounded down so that it fits
    [165, 70, 6, 12], // 9 would fit: the least size instead
    [40, 300, 1, 16], // a low body: never below 16 px where the width allows
  ])(
    "body %i x %i px, value %f px wide per px: %i px",
    (height, width, widthPerPixel, size) => {
      expect(cardFigureFontSize(height, width, widthPerPixel)).toBe(size);
    },
  );
});

describe("table cells", () => {
  // 12 March 2024, local midnight, as the program stores a day.
  const day = new Date(2024, 2, 12);
  const seconds = day.getTime() / 1000;

  test.each<[string, unknown, string]>([
    ["Sum", 1234.5, "1234.50"],
    ["Average", -3.333333, "-3.33"],
    ["Min", 0, "0.00"],
    ["Max", null, "0.00"],
    ["Sum", 1e6, "1000000.00"],
    ["Day", seconds, "12 Mar 2024"],
    ["Date", day, "12 Mar 2024"],
    ["Date", seconds, "12 Mar 2024"],
    ["Count", 0, "--"],
    ["Count", 7, "7"],
    ["Amount", 0, "--"],
    ["Amount", -12.5, "-12.5"],
    ["Balance", 99.99, "99.99"],
    ["Title", "Rent", "Rent"],
    ["Description", null, "--"],
    ["Payee", "", "--"],
    ["Month", "2024-03", "2024-03"],
    ["Year", "2024", "2024"],
    ["Category", null, "--"],
    ["Subcategory", "Fuel", "Fuel"],
  ])("%s %j reads %j", (column, value, shown) => {
    expect(formatTableCell(column, value)).toBe(shown);
  });
});

describe("card value", () => {
  test.each<[string, unknown, string]>([
    ["Title", undefined, "--"],
    ["Sum", null, "--"],
    ["Count", 0, "0"],
    ["Sum", 1234.5, "1234.5"],
    ["Average", 1 / 3, "0.3333333333333333"],
    ["Day", 1710201600, "1710201600"],
    ["Date", new Date(2024, 2, 12), "12 Mar 2024"],
    ["Title", "Rent", "Rent"],
  ])("%s %j shows %j", (column, value, shown) => {
    expect(formatCardValue(column, value)).toBe(shown);
  });
});
