import { describe, expect, it } from "vitest";
import { sidebarValue } from "./sidebar-value";

describe("sidebarValue", () => {
  it.each([
    ["/abc", "abc", "Dashboard"],
    ["/abc/transactions", "abc", "Transactions"],
    ["/abc/categories", "abc", "Categories"],
    ["/abc/settings", "abc", "Settings"],
    // Only the first occurrence is the account: the rest of the address stays as it is.
    ["/t/transactions", "t", "Transactions"],
    ["/s/settings", "s", "Settings"],
    // An id with replacement patterns in it is taken literally.
    ["/$&/categories", "$&", "Categories"],
    ["/abc/", "abc", ""],
    ["/abc/unknown", "abc", ""],
    ["/abc/transactions/more", "abc", ""],
  ])("at %s of account %s is %j", (pathname, accountId, expected) => {
    expect(sidebarValue(pathname, accountId)).toBe(expected);
  });
});
