import { z } from "@/ui/validation";
import type { MappingField } from "./mapping-fields";

const requiredColumn = (message: string) =>
  z.pipe(
    z.coerce.number<string>({ error: message }),
    z.int({ error: message }).check(z.gte(1, { error: message })),
  );

const optionalColumn = z.coerce.number<string>({
  error: "Invalid column type",
});

/**
 * The mapping form's schema. Each field holds the chosen column number as text; a cleared
 * optional field holds the empty text, which converts to 0 and, like nothing, leaves the field
 * unmapped.
 */
export const columnMappingSchema = z.object({
  title: requiredColumn("Title column is required"),
  date: requiredColumn("Date column is required"),
  amount: requiredColumn("Amount column is required"),
  description: optionalColumn,
  payee: optionalColumn,
  category: optionalColumn,
  subCategory: optionalColumn,
  isTemporary: optionalColumn,
} satisfies Record<MappingField, unknown>);
