// The backup document's shape: every account with its categories (each with its sub-categories),
// its transactions and its widgets, as one compact JSON array. `backupSchema` validates it when
// it is written and when it is read, and brings it to its normal form: keys in the order below,
// keys it does not list dropped, each widget configuration in the normal form of `WidgetConfig`.
import { WidgetConfig } from "@/dashboard/widget.type";
import { z } from "@/ui/validation";

const recordId = z
  .string()
  .check(z.regex(/^[a-z0-9]+$/, "Invalid record identifier"));
const instant = z.pipe(
  z.iso.datetime({ offset: true, message: "Invalid date" }),
  z.transform((text: string) => new Date(text).toISOString()),
);

const subCategoryEntry = z.object({
  id: recordId,
  name: z.string(),
  icon: z.nullable(z.string()),
});

const categoryEntry = z.object({
  id: recordId,
  name: z.string(),
  icon: z.nullable(z.string()),
  subCategories: z.array(subCategoryEntry),
});

const transactionEntry = z.object({
  id: recordId,
  title: z.string(),
  description: z.nullable(z.string()),
  date: instant,
  payee: z.nullable(z.string()),
  isTemporary: z.boolean(),
  amount: z.number(),
  balance: z.number(),
  order: z.number(),
  categoryId: z.nullable(recordId),
  subCategoryId: z.nullable(recordId),
});

const widgetEntry = z.object({
  id: recordId,
  name: z.string(),
  x: z.number(),
  y: z.number(),
  width: z.number(),
  height: z.number(),
  config: WidgetConfig,
});

const accountEntry = z.object({
  id: recordId,
  name: z.string(),
  currency: z.string(),
  categories: z.array(categoryEntry),
  transactions: z.array(transactionEntry),
  widgets: z.array(widgetEntry),
});

export const backupSchema = z.array(accountEntry);

export type BackupDocument = z.output<typeof backupSchema>;
export type BackupAccount = BackupDocument[number];

/** The first problem of a refused document, with where it is ("0.widgets.1.config.type"). */
function validationMessage(error: z.core.$ZodError): string {
  const [issue] = error.issues;
  const where = issue.path.map(String).join(".");
  return where ? `${issue.message} (at ${where})` : issue.message;
}

/** The document in normal form; throws the validation's message when it does not pass. */
export function validateBackup(value: unknown): BackupDocument {
  const checked = backupSchema.safeParse(value);
  if (!checked.success) throw new Error(validationMessage(checked.error));
  return checked.data;
}
