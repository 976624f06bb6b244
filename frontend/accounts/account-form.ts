import { z } from "zod";
import { currencyCodeList } from "./currency-code-list";

// The name is taken as typed: blanks only, or another account's name, are both fine.
export const accountFormSchema = z.object({
  name: z.string().min(1, "Account name is required"),
  currency: z
    .string()
    .refine((code) => currencyCodeList.includes(code), "Invalid currency code"),
});

export type AccountFormValues = z.infer<typeof accountFormSchema>;

export const accountFormDefaults: AccountFormValues = {
  name: "",
  currency: "",
};
