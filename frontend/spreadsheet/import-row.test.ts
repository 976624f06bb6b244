import { afterEach, describe, expect, it } from "vitest";
import { toInstant } from "./import-date";
import { parseIsoDate } from "./workbook-reader/iso-date";
import { importRowSchema } from "./import-row";

const valid = {
  title: "Bread",
  description: null,
  date: new Date("2024-03-15T00:00:00Z"),
  payee: null,
  isTemporary: "false",
  amount: -2.5,
  categoryId: null,
  subCategoryId: null,
};

const restoreZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = restoreZone;
});

describe("the row schema", () => {
  it.each([
    ["a title of one character", { title: "x" }, true],
    ["an empty title", { title: "" }, false],
    ["a number as title", { title: 12 }, false],
    ["no title", { title: null }, false],
    ["a description", { description: "Rye" }, true],
    ["an empty description", { description: "" }, true],
    ["a number as description", { description: 5 }, false],
    ["a payee", { payee: "Baker" }, true],
    ["a date as payee", { payee: new Date(0) }, false],
    ["a negative amount", { amount: -0.1 }, true],
    ["an amount as text", { amount: "12.50" }, false],
    ["an infinite amount", { amount: Infinity }, false],
    ["an amount of NaN", { amount: NaN }, false],
    ["a formula as amount", { amount: { formula: "A1*2", result: 4 } }, false],
    [
      "a record identifier",
      { categoryId: "abc123", subCategoryId: "x9" },
      true,
    ],
    ["an identifier with capitals", { categoryId: "Abc" }, false],
    ["an empty identifier", { subCategoryId: "" }, false],
    ["a date that is no date", { date: "yesterday" }, false],
    ["a structured date", { date: { richText: [{ text: "2024" }] } }, false],
  ])("%s: valid %s", (_, change, passes) => {
    expect(importRowSchema.safeParse({ ...valid, ...change }).success).toBe(
      passes,
    );
  });

  it("holds exactly the eight fields, the date as an instant and the flag as a boolean", () => {
    const parsed = importRowSchema.safeParse({
      ...valid,
      date: 86_400_000,
      isTemporary: "Yes",
      extra: "dropped",
    });
    expect(parsed.success && parsed.data).toEqual({
      ...valid,
      date: new Date("1970-01-02T00:00:00Z"),
      isTemporary: true,
    });
  });

  it.each<[unknown, boolean | undefined]>([
    ...["true", "1", "yes", "on", "y", "enabled", "YES", "Enabled", "tRuE"].map(
      (text): [unknown, boolean] => [text, true],
    ),
    ...["false", "0", "no", "off", "n", "disabled", "NO", "Off"].map(
      (text): [unknown, boolean] => [text, false],
    ),
    [" yes", undefined],
    ["yes ", undefined],
    ["", undefined],
    ["maybe", undefined],
    [true, undefined],
    [false, undefined],
    [1, undefined],
    [null, undefined],
  ])("the temporary flag %j reads as %s", (text, flag) => {
    const parsed = importRowSchema.safeParse({ ...valid, isTemporary: text });
    expect(parsed.success ? parsed.data.isTemporary : undefined).toBe(flag);
  });
});

describe("the date conversion", () => {
  it.each([
    [
      "an instant",
      new Date("2024-03-14T22:00:00Z"),
      "2024-03-14T22:00:00.000Z",
    ],
    ["a number of milliseconds", 45366, "1970-01-01T00:00:45.366Z"],
    ["an empty cell", null, "1970-01-01T00:00:00.000Z"],
    ["an absent cell", undefined, "1970-01-01T00:00:00.000Z"],
    ["true", true, "1970-01-01T00:00:00.001Z"],
    ["false", false, "1970-01-01T00:00:00.000Z"],
    ["an ISO date", "2024-03-15", "2024-03-15T00:00:00.000Z"],
    ["an ISO month", "2024-03", "2024-03-01T00:00:00.000Z"],
    ["a basic ISO date", "20240315", "2024-03-15T00:00:00.000Z"],
    [
      "an ISO date-time in UTC",
      "2024-03-15T10:00:00Z",
      "2024-03-15T10:00:00.000Z",
    ],
    ["an offset", "2024-03-15T10:00+02:00", "2024-03-15T08:00:00.000Z"],
    ["a basic offset", "20240315T1000-0530", "2024-03-15T15:30:00.000Z"],
    [
      "fractional seconds",
      "2024-03-15T10:00:00.1234Z",
      "2024-03-15T10:00:00.123Z",
    ],
    ["a leap day", "2024-02-29", "2024-02-29T00:00:00.000Z"],
  ])("%s", (_, value, iso) => {
    expect(toInstant(value)?.toISOString()).toBe(iso);
  });

  it.each([
    ["text that is no date", "yesterday"],
    ["a US date", "03/15/2024"],
    ["a date with a blank", " 2024-03-15"],
    ["a month 13", "2024-13-01"],
    ["a day 30 in February", "2024-02-30"],
    ["29 February of a common year", "2023-02-29"],
    ["an hour 24", "2024-03-15T24:00"],
    ["an offset of 24 hours", "2024-03-15T10:00+24:00"],
    ["a number beyond the range of instants", 9e15],
    ["NaN", NaN],
    ["an invalid instant", new Date(NaN)],
    ["rich text", { richText: [{ text: "2024-03-15" }] }],
    ["a formula", { formula: "TODAY()", result: new Date(0) }],
  ])("%s fails", (_, value) => {
    expect(toInstant(value)).toBeUndefined();
  });

  it.each([
    ["Europe/Helsinki", "2024-03-15T10:00", "2024-03-15T08:00:00.000Z"],
    ["America/New_York", "2024-03-15T10:00", "2024-03-15T14:00:00.000Z"],
    ["America/New_York", "2024-03-15T10:00:30.5", "2024-03-15T14:00:30.500Z"],
    ["America/New_York", "2024-03-15", "2024-03-15T00:00:00.000Z"],
  ])("in %s a date-time without offset %s is local time", (zone, text, iso) => {
    process.env.TZ = zone;
    expect(parseIsoDate(text)?.toISOString()).toBe(iso);
  });
});
