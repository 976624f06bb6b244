import { expect, it } from "vitest";
import { TextTable } from "./text-table";

it("gives back every text pushed, across the strings it joins them into", () => {
  const texts = Array.from({ length: 200_000 }, (_, index) =>
    index % 1000 === 0 ? "x".repeat(50_000) : `text ${index}`.repeat(index % 4),
  );
  const table = new TextTable();
  texts.slice(0, 1000).forEach((text) => table.push(text));
  // Asked for while it is still being filled, too.
  expect(table.get(999)).toBe(texts[999]);
  texts.slice(1000).forEach((text) => table.push(text));
  expect(table.length).toBe(texts.length);
  expect(texts.every((text, index) => table.get(index) === text)).toBe(true);
  for (const outside of [-1, texts.length, NaN]) {
    expect(table.get(outside)).toBeUndefined();
  }
});
