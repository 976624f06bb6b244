import { z } from "zod";
import { isAllowedIconType } from "./icon-file";

export const categoryFormSchema = z.object({
  // No trimming, no upper bound and no uniqueness: any text of one character or more.
  name: z.string({ error: "Name is required" }).min(1, "Name is required"),
  file: z
    .instanceof(File, { error: "Invalid file type" })
    .refine(
      // An empty file is no image, whatever its name says.
      (file) => file.size > 0 && isAllowedIconType(file.type),
      "Image is not a valid type. Must be JPG/PNG/SVG/WEBP",
    )
    .nullable(),
  parentCategory: z
    .string({ error: "Invalid category" })
    .regex(/^[a-z0-9]+$/, "Invalid category")
    .nullable(),
});

export type CategoryFormValues = z.infer<typeof categoryFormSchema>;

export const emptyCategoryForm: CategoryFormValues = {
  name: "",
  file: null,
  parentCategory: null,
};
