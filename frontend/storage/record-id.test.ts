import { isCuid } from "@paralleldrive/cuid2";
import { expect, it } from "vitest";
import { createRecordId } from "./record-id";

it("makes distinct cuid2 identifiers of 24 characters", () => {
  const ids = Array.from({ length: 20_000 }, createRecordId);
  expect(new Set(ids).size).toBe(ids.length);
  for (const id of ids) {
    expect(id).toMatch(/^[a-z][0-9a-z]{23}$/);
    expect(isCuid(id)).toBe(true);
  }
});
