import { z } from "@/ui/validation";
import { typedAmount } from "./transaction-form";
import type { TransactionFilterValues } from "./transaction-filters";

export const transactionFilterSchema = z.object({
  title: z.nullable(z.string({ error: "Title is invalid" })),
  description: z.nullable(z.string({ error: "Description is invalid" })),
  startDate: z.nullable(z.date({ error: "Invalid start date" })),
  endDate: z.nullable(z.date({ error: "Invalid end date" })),
  payee: z.nullable(z.string({ error: "Payee is invalid" })),
  isTemporary: z.nullable(z.boolean({ error: "Invalid temporary value" })),
  minAmount: z.nullable(typedAmount("Invalid amount")),
  maxAmount: z.nullable(typedAmount("Invalid amount")),
  categoryIds: z.nullable(
    z.array(z.cuid2({ error: "Invalid category" }), {
      error: "Invalid category",
    }),
  ),
}) satisfies z.ZodMiniType<TransactionFilterValues, unknown>;

/**
 * What the filter form holds: amounts as typed. A day cleared in its calendar is held as
 * undefined, which the schema refuses until a day is chosen again.
 */
export type TransactionFilterInput = z.input<typeof transactionFilterSchema>;

export function transactionFilterInput(
  filters: TransactionFilterValues,
): TransactionFilterInput {
  const typed = (amount: number | null) =>
    amount === null ? null : String(amount);
  return {
    ...filters,
    minAmount: typed(filters.minAmount),
    maxAmount: typed(filters.maxAmount),
  };
}

/**
 * How many filter values are in force: a value counts unless it is null or an empty text, and
 * a category list only with at least one id. A false flag and an amount bound of 0 count.
 */
export function countActiveFilters(filters: TransactionFilterValues): number {
  return Object.values(filters).filter((value: unknown) => {
    if (value === null || value === "") return false;
    if (Array.isArray(value)) return value.length > 0;
    return true;
  }).length;
}
