import { describe, expect, it } from "vitest";
import { MAX_SHEET_NAME_LENGTH, worksheetName } from "./sheet-name";

describe("worksheetName", () => {
  it.each([
    // wanted, names already in the workbook, name given
    ["Cash (EUR)", [], "Cash (EUR)"],
    ["cash (USD)", ["Cash (USD)"], "cash (USD) (2)"],
    ["CASH (USD)", ["Cash (USD)", "cash (USD) (2)"], "CASH (USD) (3)"],
    ["Savings 2024/25 (EUR)", [], "Savings 2024_25 (EUR)"],
    ["a*b?c:d\\e[f]g (USD)", [], "a_b_c_d_e_f_g (USD)"],
    ["'Quoted' (USD)", [], "Quoted' (USD)"],
    ["''' (USD)", [], " (USD)"],
    ["'''", [], "Sheet"],
    [
      "Household expenses and savings (EUR)",
      [],
      "Household expenses and savings ",
    ],
    // The cut leaves an apostrophe at the end, which goes too.
    [
      "Jack and Jill's common account' (GBP)",
      [],
      "Jack and Jill's common account",
    ],
    [
      "Household expenses and savings (EUR)",
      ["household expenses and savings "],
      "Household expenses and savi (2)",
    ],
    // A pair of UTF-16 units is never split by the cut.
    [`${"x".repeat(30)}💶 (EUR)`, [], "x".repeat(30)],
  ])("%s beside %j is %s", (wanted, taken, expected) => {
    const name = worksheetName(wanted, taken);
    expect(name).toBe(expected);
    expect(name.length).toBeLessThanOrEqual(MAX_SHEET_NAME_LENGTH);
  });

  it("keeps numbered names within 31 units past the ninth copy", () => {
    const taken: string[] = [];
    for (let i = 0; i < 12; i++) {
      taken.push(worksheetName("Household expenses and savings (EUR)", taken));
    }
    expect(taken.at(-1)).toBe("Household expenses and sav (12)");
    expect(new Set(taken.map((name) => name.toLowerCase())).size).toBe(12);
  });
});
