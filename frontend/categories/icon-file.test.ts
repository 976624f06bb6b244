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

      const restored = dataUrlToFile(dataUrl, "Groceries");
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
});
