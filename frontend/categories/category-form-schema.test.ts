import { describe, expect, it } from "vitest";
import { categoryFormSchema } from "./category-form-schema";

const png = new File(["x"], "icon.png", { type: "image/png" });
const gif = new File(["GIF89a"], "icon.gif", { type: "image/gif" });
const valid = { name: "Food", file: null, parentCategory: null };

function messages(values: Record<string, unknown>) {
  const result = categoryFormSchema.safeParse(values);
  return result.success
    ? {}
    : Object.fromEntries(
        result.error.issues.map((issue) => [
          issue.path.join("."),
          issue.message,
        ]),
      );
}

describe("categoryFormSchema", () => {
  it.each([
    ["a one-character name", { name: "F" }],
    ["a name of blanks (no trimming)", { name: "  " }],
    ["a PNG icon", { file: png }],
    ["a parent identifier", { parentCategory: "tz4a98xxat96iws9zmbrgj3a" }],
  ])("accepts %s", (_, change) => {
    expect(messages({ ...valid, ...change })).toEqual({});
  });

  it.each([
    ["an empty name", { name: "" }, "name", "Name is required"],
    ["no name at all", { name: undefined }, "name", "Name is required"],
    [
      "a GIF icon",
      { file: gif },
      "file",
      "Image is not a valid type. Must be JPG/PNG/SVG/WEBP",
    ],
    [
      "a file whose type is unknown",
      { file: new File(["x"], "icon") },
      "file",
      "Image is not a valid type. Must be JPG/PNG/SVG/WEBP",
    ],
    [
      "a text where a file belongs",
      { file: "icon.png" },
      "file",
      "Invalid file type",
    ],
    [
      "an upper-case parent",
      { parentCategory: "ABC" },
      "parentCategory",
      "Invalid category",
    ],
    [
      "a parent with a dash",
      { parentCategory: "a-b" },
      "parentCategory",
      "Invalid category",
    ],
    [
      "an empty parent",
      { parentCategory: "" },
      "parentCategory",
      "Invalid category",
    ],
  ])("refuses %s", (_, change, field, message) => {
    expect(messages({ ...valid, ...change })).toEqual({ [field]: message });
  });
});
