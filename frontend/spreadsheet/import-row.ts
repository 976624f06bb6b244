import { z } from "zod";
import { toInstant } from "./import-date";

const TRUE_TEXTS = ["true", "1", "yes", "on", "y", "enabled"];
const FALSE_TEXTS = ["false", "0", "no", "off", "n", "disabled"];

/** A flag written as text; compared ignoring case, never trimmed. */
const flagText = z.string().transform((text, context) => {
  const lower = text.toLowerCase();
  if (TRUE_TEXTS.includes(lower)) return true;
  if (FALSE_TEXTS.includes(lower)) return false;
  context.addIssue({ code: "custom", message: "Invalid flag" });
  return z.NEVER;
});

const instant = z.unknown().transform((value, context) => {
  const converted = toInstant(value);
  if (converted) return converted;
  context.addIssue({ code: "custom", message: "Invalid date" });
  return z.NEVER;
});

const recordId = z
  .string()
  .regex(/^[a-z0-9]+$/)
  .nullable();

/** One data row of the sheet, from its mapped cells; a row that fails any field is left out. */
export const importRowSchema = z.object({
  title: z.string().min(1),
  description: z.string().nullable(),
  date: instant,
  payee: z.string().nullable(),
  isTemporary: flagText,
  amount: z.number(),
  categoryId: recordId,
  subCategoryId: recordId,
});

export type ImportRow = z.output<typeof importRowSchema>;
