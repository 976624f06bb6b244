import { describe, expect, it } from "vitest";
import { toSeries } from "./series-pivot";

describe("toSeries", () => {
  it("keeps each row as a record under the series Amount when not grouped", () => {
    const rows = [
      { x: "Food", y: 3, groupBy: "" },
      { x: "Food", y: "4.5", groupBy: "" },
    ];
    expect(toSeries(rows, false, 0)).toEqual({
      values: [
        { x: "Food", Amount: 3 },
        { x: "Food", Amount: 4.5 },
      ],
      keys: ["Amount"],
    });
  });

  it("merges rows of one label, the later value of a series replacing the earlier", () => {
    const rows = [
      { x: 1700000000, y: 1, groupBy: "b" },
      { x: "1700000000", y: 2, groupBy: "a" },
      { x: 1700000000, y: 3, groupBy: "b" },
      { x: 1600000000, y: 4, groupBy: "Ä" },
    ];
    expect(toSeries(rows, true, 0)).toEqual({
      values: [
        { x: "1700000000", a: 2, Ä: 0, b: 3 },
        { x: "1600000000", a: 0, Ä: 4, b: 0 },
      ],
      keys: ["a", "Ä", "b"],
    });
  });

  it("keeps the first records up to the limit", () => {
    const rows = ["1", "2", "3"].map((x) => ({ x, y: 1, groupBy: "s" }));
    expect(toSeries(rows, true, 2).values.map((record) => record.x)).toEqual([
      "1",
      "2",
    ]);
    expect(toSeries(rows, false, 1).values).toHaveLength(1);
  });
});
