import { describe, expect, it } from "vitest";
import { findFreeWidgetPosition, type PlacedWidget } from "./widget-placement";

const at = (x: number, y: number, width = 2, height = 2): PlacedWidget => ({
  x,
  y,
  width,
  height,
});

describe("findFreeWidgetPosition", () => {
  it.each<[string, PlacedWidget[] | undefined, { x: number; y: number }]>([
    ["the list is still loading", undefined, { x: 0, y: 0 }],
    ["the dashboard is empty", [], { x: 0, y: 0 }],
    ["one widget holds (0, 0)", [at(0, 0)], { x: 2, y: 0 }],
    [
      "six widgets fill the first two rows",
      [0, 2, 4, 6, 8, 10].map((x) => at(x, 0)),
      { x: 0, y: 2 },
    ],
    [
      "a narrow widget at column 11 leaves (0, 0) free",
      [at(11, 0, 1, 1)],
      {
        x: 0,
        y: 0,
      },
    ],
    [
      "only column 11 is free in the top rows: never a start there",
      [at(0, 0, 11, 2)],
      { x: 0, y: 2 },
    ],
    [
      "a one-column gap is too narrow",
      [at(0, 0, 1, 1), at(2, 0, 10, 1)],
      {
        x: 0,
        y: 1,
      },
    ],
    [
      "a gap between widgets in the top row",
      [at(0, 0, 4, 2), at(6, 0, 6, 2)],
      { x: 4, y: 0 },
    ],
    [
      "a gap one row high is too low",
      [at(0, 0, 4, 1), at(6, 0, 6, 1), at(0, 1, 12, 3)],
      { x: 0, y: 4 },
    ],
    [
      "a hole two wide and two high",
      [at(0, 0, 3, 4), at(5, 0, 7, 4), at(3, 0, 2, 1)],
      {
        x: 3,
        y: 1,
      },
    ],
    [
      "the stored order of the list does not matter",
      [at(2, 0), at(0, 0)],
      {
        x: 4,
        y: 0,
      },
    ],
  ])("when %s", (_case, widgets, position) => {
    expect(findFreeWidgetPosition(widgets)).toEqual(position);
  });
});
