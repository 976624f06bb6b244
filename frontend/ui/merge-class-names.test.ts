import { describe, expect, it } from "vitest";
import { mergeClassNames, type ClassValue } from "./merge-class-names";

describe("mergeClassNames", () => {
  it.each<[string, ClassValue[], string]>([
    [
      "a later shorthand drops the sides it covers",
      ["px-2", "py-1", "p-3"],
      "p-3",
    ],
    ["a side after the shorthand keeps both", ["p-3", "px-2"], "p-3 px-2"],
    [
      "falsy values are skipped and variants are separate groups",
      ["bg-primary", false, null, "hover:bg-accent", "bg-accent"],
      "hover:bg-accent bg-accent",
    ],
    [
      "unknown classes always stay",
      ["foo", "bar-baz", "foo"],
      "foo bar-baz foo",
    ],
    [
      "the caller's class wins over the kit's",
      ["h-9 px-4 text-sm", "h-12"],
      "px-4 text-sm h-12",
    ],
    [
      "arrays are flattened and records keep truthy keys in order",
      [["a", ["b", 0, ""]], { c: true, d: false, e: 1 }, 7, undefined],
      "a b c e 7",
    ],
    [
      "importance and dark modifiers are groups of their own",
      ["text-sm", "!text-lg", "dark:text-xs", "text-base"],
      "!text-lg dark:text-xs text-base",
    ],
    ["nothing gives the empty string", [null, false, undefined, 0, ""], ""],
  ])("%s", (_, inputs, expected) => {
    expect(mergeClassNames(...inputs)).toBe(expected);
  });
});
