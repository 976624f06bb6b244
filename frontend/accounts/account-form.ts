import { z } from "@/ui/validation";
import { currencyCodeList } from "./currency-code-list";

// The name is taken as typed: blanks only, or another account's name, are both fine.
export const accountFormSchema = z.object({
  name: z.string().check(z.minLength(1, "Account name is required")),
  currency: z
    .string()
    .check(
      z.refine(
        (code: string) => currencyCodeList.includes(code),
        "Invalid currency code",
      ),
    ),
});

export type AccountFormValues = z.infer<typeof accountFormSchema>;

export const accountFormDefaults: AccountFormValues = {
  name: "",
  currency: "",
};
