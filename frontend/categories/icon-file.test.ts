import { describe, expect, it } from "vitest";
import { categoryFormSchema } from "./category-form-schema";
import {
  allowedIconTypes,
  dataUrlToFile,
  fileToDataUrl,
  iconAccept,
} from "./icon-file";

// Every byte value, so that Base64 padding and high bytes are exercised.
const bytes = Uint8Array.from({ length: 259 }, (_, i) => i % 256);

describe("icon conversions", () => {
  it.each(allowedIconTypes)(
    "turns a %s file into a data URL and back, byte for byte",
    async (type) => {
      const original = new File([bytes], "picked", { type });

      const dataUrl = await fileToDataUrl(original);
      expect(dataUrl).toBe(
        `data:${type};base64,${Buffer.from(bytes).toString("base64")}`,
      );

      const restored = dataUrlToFile(dataUrl, "Groceries")!;
      expect(restored.name).toBe("Groceries");
      expect(restored.type).toBe(type);
      expect(new Uint8Array(await restored.arrayBuffer())).toEqual(bytes);
      expect(categoryFormSchema.shape.file.safeParse(restored).success).toBe(
        true,
      );
    },
  );

  it("offers the file picker exactly the allowed types", () => {
    expect(iconAccept).toBe("image/jpeg,image/svg+xml,image/webp,image/png");
  });

  it.each([
    ["an empty file's data URL", "data:"],
    ["a payload that is not Base64", "data:image/png;base64,ab$d"],
    ["a payload of a wrong length", "data:image/png;base64,AAAAA"],
    ["no payload", "data:image/png;base64,"],
    ["no Base64 marker", "data:image/png,AAAA"],
    ["text that is no data URL", "not an icon"],
  ])("reads no file from %s, and does not throw", (_, dataUrl) => {
    expect(dataUrlToFile(dataUrl, "Groceries")).toBeNull();
  });

  it("refuses an empty file with the type message, whatever its type", () => {
    const result = categoryFormSchema.shape.file.safeParse(
      new File([], "empty.png", { type: "image/png" }),
    );
    expect(result.error?.issues.map((issue) => issue.message)).toEqual([
      "Image is not a valid type. Must be JPG/PNG/SVG/WEBP",
    ]);
  });
});
