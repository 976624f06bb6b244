import { expect, it } from "vitest";
import { exportFileName } from "./export-file-name";

it.each([
  [new Date(2026, 11, 14, 9, 5), "Pirm export December 14th, 2026 09.05.xlsx"],
  [new Date(2027, 2, 1, 23, 59), "Pirm export March 1st, 2027 23.59.xlsx"],
  [new Date(2026, 4, 22, 0, 0), "Pirm export May 22nd, 2026 00.00.xlsx"],
  [new Date(2026, 5, 13, 12, 30), "Pirm export June 13th, 2026 12.30.xlsx"],
  [new Date(2026, 7, 23, 18, 7), "Pirm export August 23rd, 2026 18.07.xlsx"],
  [new Date(2026, 7, 11, 18, 7), "Pirm export August 11th, 2026 18.07.xlsx"],
])("names an export made at %s %s", (now, name) => {
  expect(exportFileName(now)).toBe(name);
});
