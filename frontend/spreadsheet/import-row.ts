import { refuse, z } from "@/ui/validation";
import { toInstant } from "./import-date";

const TRUE_TEXTS = ["true", "1", "yes", "on", "y", "enabled"];
const FALSE_TEXTS = ["false", "0", "no", "off", "n", "disabled"];

/** A flag written as text; compared ignoring case, never trimmed. */
const flagText = z.pipe(
  z.string(),
  z.transform((text: string, context) => {
    const lower = text.toLowerCase();
    if (TRUE_TEXTS.includes(lower)) return true;
    if (FALSE_TEXTS.includes(lower)) return false;
    return refuse(context, "Invalid flag");
  }),
);

const instant = z.pipe(
  z.unknown(),
  z.transform((value: unknown, context) => {
    const converted = toInstant(value);
    if (converted) return converted;
    return refuse(context, "Invalid date");
  }),
);

const recordId = z.nullable(z.string().check(z.regex(/^[a-z0-9]+$/)));

/** One data row of the sheet, from its mapped cells; a row that fails any field is left out. */
export const importRowSchema = z.object({
  title: z.string().check(z.minLength(1)),
  description: z.nullable(z.string()),
  date: instant,
  payee: z.nullable(z.string()),
  isTemporary: flagText,
  amount: z.number(),
  categoryId: recordId,
  subCategoryId: recordId,
});

export type ImportRow = z.output<typeof importRowSchema>;
