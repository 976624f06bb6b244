import { describe, expect, it } from "vitest";
import {
  thinnedTicks,
  type TickKeeping,
  type TickPlacement,
} from "./axis-ticks";

// Every character 10 px wide: "aaa" takes 30 px.
const width = (text: string) => 10 * text.length;
const five = ["aaa", "bbb", "ccc", "ddd", "eee"];

describe("thinnedTicks", () => {
  it.each<[string, TickPlacement, TickKeeping, string[], number, string[]]>([
    // Points at 0, 25, 50, 75, 100: the first and last are pushed inwards to 15 and 85.
    [
      "points, first and last kept",
      "point",
      "startEnd",
      five,
      100,
      ["aaa", "ccc", "eee"],
    ],
    // Bands centred at 10, 30, 50, 70, 90, walked from the end.
    ["bands, last kept", "band", "end", five, 100, ["ccc", "eee"]],
    [
      "labels that all fit",
      "point",
      "startEnd",
      ["a", "b", "c", "d", "e"],
      100,
      ["a", "b", "c", "d", "e"],
    ],
    ["a label wider than the axis", "band", "end", ["far too wide"], 100, []],
    ["one point, in the middle", "point", "startEnd", ["aaa"], 100, ["aaa"]],
    ["no labels", "point", "startEnd", [], 100, []],
  ])("%s", (_, placement, keeping, values, end, shown) => {
    expect(thinnedTicks(values, 0, end, placement, keeping, width)).toEqual(
      shown,
    );
  });

  it.each<[TickPlacement, TickKeeping]>([
    ["point", "startEnd"],
    ["band", "end"],
  ])(
    "keeps %s labels of a long axis apart by the least gap, the kept ones included",
    (placement, keeping) => {
      const values = Array.from({ length: 700 }, (_, i) =>
        String(1_700_000_000 + 86_400 * i),
      );
      const shown = thinnedTicks(values, 5, 425, placement, keeping, width);
      const at = (value: string) => {
        const i = values.indexOf(value);
        return placement === "band"
          ? 5 + ((i + 0.5) * 420) / 700
          : 5 + (i * 420) / 699;
      };
      expect(shown.at(-1)).toBe(values.at(-1));
      if (keeping === "startEnd") expect(shown[0]).toBe(values[0]);
      // Label centres as drawn: a kept end label is pushed inwards to fit.
      const centres = shown.map((value, n) =>
        n === shown.length - 1
          ? Math.min(at(value), 425 - 50)
          : n === 0 && keeping === "startEnd"
            ? Math.max(at(value), 5 + 50)
            : at(value),
      );
      for (let n = 1; n < centres.length; n++) {
        expect(centres[n] - centres[n - 1]).toBeGreaterThanOrEqual(100 + 5);
      }
      // 100 px labels 5 px apart: four fill the 420 px axis.
      expect(shown).toHaveLength(4);
    },
  );
});
