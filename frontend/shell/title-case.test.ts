import { describe, expect, it } from "vitest";
import { toTitleCase } from "./title-case";

describe("toTitleCase", () => {
  it.each([
    ["system", "System"],
    ["DARK", "Dark"],
    ["light", "Light"],
    ["", ""],
    ["sea  GREEN", "Sea  Green"],
    [" leading", " Leading"],
    ["élan vital", "Élan Vital"],
  ])("turns %j into %j", (text, titled) => {
    expect(toTitleCase(text)).toBe(titled);
  });
});
