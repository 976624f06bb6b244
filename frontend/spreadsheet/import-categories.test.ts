import { describe, expect, it } from "vitest";
import { CategoryResolver, type KnownCategory } from "./import-categories";

const counter = () => {
  let next = 0;
  return () => `new${++next}`;
};

const category = (
  id: string,
  name: string,
  subs: [string, string][] = [],
): KnownCategory => ({
  id,
  name,
  subCategories: subs.map(([subId, subName]) => ({ id: subId, name: subName })),
});

type Texts = [category: string | undefined, sub: string | undefined];

/** Resolves the rows in order; answers what each got and what was registered. */
function resolveAll(known: KnownCategory[], rows: Texts[]) {
  const resolver = new CategoryResolver(known, counter());
  const got = rows.map(([f, s]) => {
    const { categoryId, subCategoryId } = resolver.resolve(f, s);
    return [categoryId, subCategoryId];
  });
  return {
    got,
    newCategories: Object.fromEntries(resolver.newCategories),
    newSubcategories: Object.fromEntries(resolver.newSubcategories),
  };
}

describe("resolving a row's category and sub-category", () => {
  const other = category("c0", "Home", [["s0", "Rent"]]);

  it.each([
    {
      case: "Food with its Lunch: both, nothing registered",
      known: [
        other,
        category("c1", "Food", [
          ["s1", "Breakfast"],
          ["s2", "Lunch"],
        ]),
      ],
      rows: [
        ["Food", "Lunch"],
        ["Food", "Lunch"],
      ] as Texts[],
      got: [
        ["c1", "s2"],
        ["c1", "s2"],
      ],
      newCategories: {},
      newSubcategories: {},
    },
    {
      case: "Food without Lunch: one new Lunch under Food serves every row",
      known: [other, category("c1", "Food", [["s1", "Breakfast"]])],
      rows: [
        ["Food", "Lunch"],
        ["Food", "Lunch"],
        ["Food", "Lunch"],
      ] as Texts[],
      got: [
        ["c1", "new1"],
        ["c1", "new1"],
        ["c1", "new1"],
      ],
      newCategories: {},
      newSubcategories: { new1: { name: "Lunch", categoryId: "c1" } },
    },
    {
      case: "no Food: one new Food and one new Lunch under it serve every row",
      known: [other],
      rows: [
        ["Food", "Lunch"],
        ["Food", "Lunch"],
      ] as Texts[],
      got: [
        ["new1", "new2"],
        ["new1", "new2"],
      ],
      newCategories: { new1: { name: "Food" } },
      newSubcategories: { new2: { name: "Lunch", categoryId: "new1" } },
    },
    {
      case: "a Lunch under another category does not count when Food is named",
      known: [
        category("c2", "Work", [["s3", "Lunch"]]),
        category("c1", "Food"),
      ],
      rows: [["Food", "Lunch"]] as Texts[],
      got: [["c1", "new1"]],
      newCategories: {},
      newSubcategories: { new1: { name: "Lunch", categoryId: "c1" } },
    },
    {
      case: "a new Food registered by a category-only row is reused with its sub-category",
      known: [],
      rows: [
        ["Food", undefined],
        ["Food", "Lunch"],
        ["Food", "Dinner"],
      ] as Texts[],
      got: [
        ["new1", null],
        ["new1", "new2"],
        ["new1", "new3"],
      ],
      newCategories: { new1: { name: "Food" } },
      newSubcategories: {
        new2: { name: "Lunch", categoryId: "new1" },
        new3: { name: "Dinner", categoryId: "new1" },
      },
    },
    {
      case: "Lunch without a category, found under any category",
      known: [other, category("c2", "Work", [["s3", "Lunch"]])],
      rows: [[undefined, "Lunch"]] as Texts[],
      got: [["c2", "s3"]],
      newCategories: {},
      newSubcategories: {},
    },
    {
      case: "Lunch without a category, found nowhere: a New Category of its own for each row",
      known: [other],
      rows: [
        [undefined, "Lunch"],
        [undefined, "Lunch"],
      ] as Texts[],
      got: [
        ["new1", "new2"],
        ["new3", "new4"],
      ],
      newCategories: {
        new1: { name: "New Category" },
        new3: { name: "New Category" },
      },
      newSubcategories: {
        new2: { name: "Lunch", categoryId: "new1" },
        new4: { name: "Lunch", categoryId: "new3" },
      },
    },
    {
      case: "a category text naming a sub-category gives it and its category",
      known: [other, category("c1", "Food", [["s2", "Lunch"]])],
      rows: [
        ["Lunch", undefined],
        ["Rent", undefined],
      ] as Texts[],
      got: [
        ["c1", "s2"],
        ["c0", "s0"],
      ],
      newCategories: {},
      newSubcategories: {},
    },
    {
      case: "a category named like a sub-category elsewhere wins; of two, the first",
      known: [
        category("c1", "Food", [["s2", "Snacks"]]),
        category("c3", "Snacks"),
        category("c4", "Snacks"),
      ],
      rows: [["Snacks", undefined]] as Texts[],
      got: [["c3", null]],
      newCategories: {},
      newSubcategories: {},
    },
    {
      case: "an unknown category is registered once; names compare exactly",
      known: [category("c1", "Food")],
      rows: [
        ["Travel", undefined],
        ["Travel", undefined],
        ["food", undefined],
        ["Food ", undefined],
      ] as Texts[],
      got: [
        ["new1", null],
        ["new1", null],
        ["new2", null],
        ["new3", null],
      ],
      newCategories: {
        new1: { name: "Travel" },
        new2: { name: "food" },
        new3: { name: "Food " },
      },
      newSubcategories: {},
    },
    {
      case: "neither text: no category",
      known: [category("c1", "Food")],
      rows: [[undefined, undefined]] as Texts[],
      got: [[null, null]],
      newCategories: {},
      newSubcategories: {},
    },
  ])("$case", ({ known, rows, got, newCategories, newSubcategories }) => {
    expect(resolveAll(known, rows)).toEqual({
      got,
      newCategories,
      newSubcategories,
    });
  });

  it("keeps every row's sub-category inside the row's category", () => {
    const known = [
      category("c1", "A", [
        ["s1", "B"],
        ["s2", "A"],
      ]),
      category("c2", "B", [["s3", "A"]]),
      category("c3", "C", [["s4", "B"]]),
    ];
    const names = ["A", "B", "C", "D", undefined];
    const rows = names.flatMap((f) => names.map((s): Texts => [f, s]));
    const resolver = new CategoryResolver(known, counter());
    const parentOf = new Map(
      known.flatMap((c) => c.subCategories.map((s) => [s.id, c.id])),
    );
    for (const [f, s] of rows) {
      const { categoryId, subCategoryId } = resolver.resolve(f, s);
      if (subCategoryId === null) continue;
      const parent =
        parentOf.get(subCategoryId) ??
        resolver.newSubcategories.get(subCategoryId)?.categoryId;
      expect(parent, `${f}/${s}`).toBe(categoryId);
    }
  });
});
