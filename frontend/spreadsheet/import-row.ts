// One data row of the sheet, from its mapped cells. It is checked where the sheet is read, in the
// import's worker, by hand: the page's schema library would be carried there a second time.
import type { TransactionFormValues } from "@/transactions/ledger-operations";
import { toInstant } from "./import-date";

/** A validated row record: exactly the eight fields of a transaction the form makes. */
export type ImportRow = TransactionFormValues;

export type ParsedRow = { success: true; data: ImportRow } | { success: false };

const TRUE_TEXTS = ["true", "1", "yes", "on", "y", "enabled"];
const FALSE_TEXTS = ["false", "0", "no", "off", "n", "disabled"];

/** A flag written as text; compared ignoring case, never trimmed. */
function flag(value: unknown): boolean | undefined {
  if (typeof value !== "string") return undefined;
  const lower = value.toLowerCase();
  if (TRUE_TEXTS.includes(lower)) return true;
  if (FALSE_TEXTS.includes(lower)) return false;
  return undefined;
}

const isTextOrNull = (value: unknown): value is string | null =>
  value === null || typeof value === "string";

const isRecordIdOrNull = (value: unknown): value is string | null =>
  value === null || (typeof value === "string" && /^[a-z0-9]+$/.test(value));

/**
 * The row record of a row's mapped values: a title of at least one character, a description and a
 * payee as text or null, a date that converts to an instant, the temporary flag as one of its
 * texts, a finite amount and record identifiers or null; a row that fails any field is left out.
 */
export const importRowSchema = {
  safeParse(values: Readonly<Record<string, unknown>>): ParsedRow {
    const { title, description, payee, amount, categoryId, subCategoryId } =
      values;
    const date = toInstant(values.date);
    const isTemporary = flag(values.isTemporary);
    if (
      typeof title !== "string" ||
      title.length === 0 ||
      !isTextOrNull(description) ||
      date === undefined ||
      !isTextOrNull(payee) ||
      isTemporary === undefined ||
      typeof amount !== "number" ||
      !Number.isFinite(amount) ||
      !isRecordIdOrNull(categoryId) ||
      !isRecordIdOrNull(subCategoryId)
    ) {
      return { success: false };
    }
    return {
      success: true,
      data: {
        title,
        description,
        date,
        payee,
        isTemporary,
        amount,
        categoryId,
        subCategoryId,
      },
    };
  },
};
