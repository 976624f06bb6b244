import { describe, expect, it } from "vitest";
import { isSelectStatement } from "./proxy-driver";
import { formatStatement } from "./statement-log";

describe("isSelectStatement", () => {
  it.each([
    ["select 1", true],
    ['  \n\tSELECT "id" from "accounts"', true],
    ["SeLeCt*from x", true],
    ["selection", false],
    ['insert into "accounts" values (?)', false],
    ["with t as (select 1) select * from t", false],
    ["(select 1)", false],
    ["-- note\nselect 1", false],
    ["", false],
  ])("%j -> %s", (sql, expected) => {
    expect(isSelectStatement(sql)).toBe(expected);
  });
});

describe("formatStatement", () => {
  it.each([
    ["no parameters", [], 'Query: select * from "t"'],
    [
      "each parameter as JSON",
      ["a", 1.5, null, 0, '{"type":"Card"}'],
      'Query: select * from "t" -- params: ["a", 1.5, null, 0, "{\\"type\\":\\"Card\\"}"]',
    ],
    [
      "plain text for what JSON cannot write",
      [12n, undefined],
      'Query: select * from "t" -- params: [12, undefined]',
    ],
  ])("%s", (_case, params, expected) => {
    expect(formatStatement('select * from "t"', params)).toBe(expected);
  });
});
