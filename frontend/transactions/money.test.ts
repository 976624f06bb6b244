import { describe, expect, it } from "vitest";
import { formatMoney } from "./money";

describe("formatMoney", () => {
  it.each([
    ["a dollar debit", -12, "USD", "-$12.00"],
    ["a currency without decimals", 1234.5, "JPY", "¥1,235"],
    ["a euro credit", 1000.456, "EUR", "€1,000.46"],
    ["a code the formatter refuses", -1234.5, "US", "-1,234.50 US"],
    ["a code of another shape", 3, "dollars", "3.00 dollars"],
    ["an empty code", 3, "", "3.00"],
  ])("writes %s", (_, amount, currency, shown) => {
    expect(formatMoney(amount, currency)).toBe(shown);
  });
});
