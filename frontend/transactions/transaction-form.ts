import { z } from "@/ui/validation";
import type { Transaction } from "@/storage/schema";
import type { TransactionFormValues } from "./ledger-operations";

/**
 * The form's amount as typed, converted the way a number literal is: blanks around it are
 * ignored, an empty text is 0 and 1e3 is 1000; a text that is no number, or an infinite one, is
 * refused with `message`.
 */
export function typedAmount(message: string) {
  return z.coerce.number<string>({ error: message });
}

export const transactionFormSchema = z.object({
  title: z
    .string({ error: "Title is required" })
    .check(z.minLength(1, { error: "Title is required" })),
  description: z.nullable(z.string({ error: "Invalid description" })),
  date: z.date({ error: "Invalid date" }),
  payee: z.nullable(z.string({ error: "Invalid payee" })),
  isTemporary: z.boolean({ error: "Invalid value" }),
  amount: typedAmount("Amount is invalid"),
  categoryId: z.nullable(z.cuid2({ error: "Invalid category" })),
  subCategoryId: z.nullable(z.cuid2({ error: "Invalid sub category" })),
}) satisfies z.ZodMiniType<TransactionFormValues, unknown>;

/**
 * What the form holds while it is edited: the amount as typed. A day cleared in the calendar is
 * held as undefined, which the schema refuses.
 */
export type TransactionFormInput = z.input<typeof transactionFormSchema>;

/** The form of a new transaction, dated `day`. */
export function newTransactionInput(day: Date): TransactionFormInput {
  return {
    title: "",
    description: null,
    date: day,
    payee: null,
    isTemporary: false,
    amount: "",
    categoryId: null,
    subCategoryId: null,
  };
}

/** The form filled from a stored transaction. */
export function transactionInput(
  transaction: Transaction,
): TransactionFormInput {
  return {
    title: transaction.title,
    description: transaction.description,
    date: transaction.date,
    payee: transaction.payee,
    isTemporary: transaction.isTemporary,
    amount: String(transaction.amount),
    categoryId: transaction.categoryId,
    subCategoryId: transaction.subCategoryId,
  };
}
