import { z } from "@/ui/validation";
import { isAllowedIconType } from "./icon-file";

export const categoryFormSchema = z.object({
  // No trimming, no upper bound and no uniqueness: any text of one character or more.
  name: z
    .string({ error: "Name is required" })
    .check(z.minLength(1, "Name is required")),
  file: z.nullable(
    z.instanceof(File, { error: "Invalid file type" }).check(
      z.refine(
        // An empty file is no image, whatever its name says.
        (file: File) => file.size > 0 && isAllowedIconType(file.type),
        "Image is not a valid type. Must be JPG/PNG/SVG/WEBP",
      ),
    ),
  ),
  parentCategory: z.nullable(
    z
      .string({ error: "Invalid category" })
      .check(z.regex(/^[a-z0-9]+$/, "Invalid category")),
  ),
});

export type CategoryFormValues = z.infer<typeof categoryFormSchema>;

export const emptyCategoryForm: CategoryFormValues = {
  name: "",
  file: null,
  parentCategory: null,
};
