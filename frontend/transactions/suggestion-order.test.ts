import { describe, expect, it } from "vitest";
import { orderByEditDistance, rankByFuzzyScore } from "./suggestion-order";

describe("orderByEditDistance", () => {
  it("puts the titles closest to the typed text first, equally far ones in the database's order", () => {
    const fromDatabase = ["Groceries weekly", "Gas", "Gym", "Grocer", "Gift"];
    expect(orderByEditDistance(fromDatabase, "Gro")).toEqual([
      "Gas",
      "Gym",
      "Grocer",
      "Gift",
      "Groceries weekly",
    ]);
  });
});

describe("rankByFuzzyScore", () => {
  it("keeps only the options that match, best first, ties in the given order", () => {
    const ranked = rankByFuzzyScore(
      ["Taxi", "Rent", "rental car", "Car rent"],
      "rent",
    );
    expect(ranked.slice(0, 2)).toEqual(["Rent", "rental car"]);
    expect(ranked).toContain("Car rent");
    expect(ranked).not.toContain("Taxi");
  });

  it("keeps every option in its order for an empty text", () => {
    expect(rankByFuzzyScore(["b", "a"], "")).toEqual(["b", "a"]);
  });
});
