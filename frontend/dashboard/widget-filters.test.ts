import { describe, expect, it } from "vitest";
import { resolveDateFilterValue } from "./widget-filters";

const at = (year: number, month: number, day: number, hour = 0) =>
  new Date(year, month - 1, day, hour);

describe("resolveDateFilterValue", () => {
  it.each<[string, number | Date | string, Date, Date]>([
    ["today, at midnight", "Today", at(2025, 5, 10, 15), at(2025, 5, 10)],
    [
      "a quarter on 15 February begins on 1 December before",
      "First Day of This Quarter",
      at(2025, 2, 15, 9),
      at(2024, 12, 1),
    ],
    [
      "a quarter on 10 May begins on 1 March",
      "First Day of This Quarter",
      at(2025, 5, 10),
      at(2025, 3, 1),
    ],
    [
      "a quarter on 31 August begins on 1 June",
      "First Day of This Quarter",
      at(2025, 8, 31, 23),
      at(2025, 6, 1),
    ],
    [
      "a quarter on 31 October begins on 1 September",
      "First Day of This Quarter",
      at(2025, 10, 31),
      at(2025, 9, 1),
    ],
    [
      "a quarter in December begins that day's month",
      "First Day of This Quarter",
      at(2025, 12, 24),
      at(2025, 12, 1),
    ],
    [
      "a week on a Sunday begins the Monday before",
      "First Day of This Week",
      at(2025, 2, 16, 20),
      at(2025, 2, 10),
    ],
    [
      "a week on a Monday begins that day",
      "First Day of This Week",
      at(2025, 2, 10, 8),
      at(2025, 2, 10),
    ],
    [
      "a week across a year",
      "First Day of This Week",
      at(2026, 1, 1),
      at(2025, 12, 29),
    ],
    ["a month", "First Day of This Month", at(2025, 8, 31, 12), at(2025, 8, 1)],
    ["a year", "First Day of This Year", at(2025, 8, 31), at(2025, 1, 1)],
    ["0 days ago is today", 0, at(2025, 3, 3, 18), at(2025, 3, 3)],
    ["7 days ago, across a month", 7, at(2025, 3, 3, 18), at(2025, 2, 24)],
    [
      "a point in time as ISO 8601 text",
      "2025-02-28T11:00:00.000Z",
      at(2030, 1, 1),
      new Date(Date.UTC(2025, 1, 28, 11)),
    ],
    ["a point in time", at(2025, 2, 28), at(2030, 1, 1), at(2025, 2, 28)],
  ])("resolves %s", (_case, value, now, expected) => {
    expect(resolveDateFilterValue(value, now)).toEqual(expected);
  });

  it("refuses text that is no point in time", () => {
    expect(() => resolveDateFilterValue("someday")).toThrow(
      "Invalid date filter value",
    );
  });
});
