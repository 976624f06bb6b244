import { afterEach, describe, expect, it } from "vitest";
import type { ImportReview } from "./import-review";
import type { ImportRow } from "./import-row";
import { prepareRows } from "./import-ledger";
import { importStatements } from "./import-statements";
import { importInserts } from "./import-write";

const counter = () => {
  let next = 0;
  return () => `id${++next}`;
};

const row = (title: string, date: string | number, amount = 1): ImportRow => ({
  title,
  date: new Date(date),
  amount,
  description: null,
  payee: null,
  isTemporary: false,
  categoryId: null,
  subCategoryId: null,
});

const restoreZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = restoreZone;
});

describe("preparing the rows", () => {
  it("sorts stably by instant and numbers each local day from 0", () => {
    process.env.TZ = "Europe/Berlin";
    const prepared = prepareRows(
      [
        row("A", "2024-03-15T00:00:00+01:00", 1),
        row("B", "2024-03-15T18:00:00+01:00", 2),
        row("C", "2024-03-15T00:00:00+01:00", 4),
        row("D", "2024-03-14T23:59:59+01:00", 8),
        row("E", "2024-03-16T10:00:00+01:00", 16),
      ],
      counter(),
    );
    expect(
      prepared.map((each) => [
        each.title,
        each.date.toISOString(),
        each.dayOrder,
        each.balance,
      ]),
    ).toEqual([
      ["D", "2024-03-13T23:00:00.000Z", 0, 8],
      ["A", "2024-03-14T23:00:00.000Z", 0, 9],
      ["C", "2024-03-14T23:00:00.000Z", 1, 13],
      ["B", "2024-03-14T23:00:00.000Z", 2, 15],
      ["E", "2024-03-15T23:00:00.000Z", 0, 31],
    ]);
    expect(new Set(prepared.map((each) => each.id)).size).toBe(5);
  });

  it.each([
    ["America/New_York", 0, "1969-12-31T05:00:00.000Z"],
    ["Asia/Tokyo", 0, "1969-12-31T15:00:00.000Z"],
    ["America/New_York", "2024-03-15T00:00:00Z", "2024-03-14T04:00:00.000Z"],
    ["Asia/Tokyo", "2024-03-15T00:00:00Z", "2024-03-14T15:00:00.000Z"],
  ])(
    "in %s the instant %j lands on the local midnight %s",
    (zone, instant, day) => {
      process.env.TZ = zone;
      expect(
        prepareRows([row("A", instant)], counter())[0].date.toISOString(),
      ).toBe(day);
    },
  );

  it("sums the balance in floating point without rounding", () => {
    const prepared = prepareRows(
      [row("A", 1, 0.1), row("B", 2, 0.2)],
      counter(),
    );
    expect(prepared[1].balance).toBe(0.30000000000000004);
  });
});

describe("the import's statements", () => {
  const review = (
    rows: number,
    categories: number,
    subs: number,
  ): ImportReview => ({
    transactions: Array.from({ length: rows }, (_, i) =>
      row(`T${i}`, i * 1000),
    ),
    newCategories: new Map(
      Array.from({ length: categories }, (_, i) => [
        `c${i}`,
        { name: `C${i}` },
      ]),
    ),
    newSubcategories: new Map(
      Array.from({ length: subs }, (_, i) => [
        `s${i}`,
        { name: `S${i}`, categoryId: "c0" },
      ]),
    ),
    totalRows: rows + 1,
  });

  const shape = (statements: ReturnType<typeof importStatements>) =>
    statements.map((statement) => [
      /^(insert into "\w+"|delete from "\w+"|update "\w+")/.exec(
        statement.query,
      )?.[0],
      statement.values.length,
      statement.query.split("?").length - 1,
    ]);

  it.each([
    [
      "rows only",
      review(1, 0, 0),
      [
        ['update "transactions"', 3, 3],
        ['delete from "transactions"', 1, 1],
        ['update "transactions"', 2, 2],
        ['insert into "transactions"', 12, 12],
      ],
    ],
    [
      "every bound at its limit and one more",
      review(2731, 10923, 8192),
      [
        ['insert into "categories"', 10922 * 3, 10922 * 3],
        ['insert into "categories"', 3, 3],
        ['insert into "sub_categories"', 8191 * 4, 8191 * 4],
        ['insert into "sub_categories"', 4, 4],
        ['update "transactions"', 3, 3],
        ['delete from "transactions"', 1, 1],
        ['update "transactions"', 2, 2],
        ['insert into "transactions"', 2730 * 12, 2730 * 12],
        ['insert into "transactions"', 12, 12],
      ],
    ],
  ])(
    "%s: creation, deletion and insertion in batches within the bound-value limit",
    (_, given, expected) => {
      expect(
        shape(
          importStatements(importInserts(given, "acc1", counter()), "acc1"),
        ),
      ).toEqual(expected);
    },
  );
});
