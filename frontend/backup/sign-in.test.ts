import { describe, expect, it } from "vitest";
import {
  newStateValue,
  readSignInAnswer,
  signInRequest,
  signInStatus,
} from "./sign-in";

const now = new Date("2026-12-14T20:16:05.123Z");
const answer = (fragment: string) => [`pirm://auth#${fragment}`];

describe("reading the provider's answer", () => {
  it("stores the token with the instant it expires", () => {
    expect(
      readSignInAnswer(
        answer(
          "access_token=ya29.a&token_type=Bearer&expires_in=3599&state=s1",
        ),
        "s1",
        now,
      ),
    ).toEqual({ accessToken: "ya29.a", expiresIn: "2026-12-14T21:16:04.123Z" });
  });

  it.each([
    ["no URL at all", [], "s1"],
    [
      "a payload that is no list",
      "pirm://auth#access_token=t&expires_in=1&state=s1",
      "s1",
    ],
    [
      "a URL without #",
      ["pirm://auth?access_token=t&expires_in=1&state=s1"],
      "s1",
    ],
    ["an empty fragment", ["pirm://auth#"], "s1"],
    ["no access_token", answer("expires_in=3599&state=s1"), "s1"],
    [
      "an empty access_token",
      answer("access_token=&expires_in=3599&state=s1"),
      "s1",
    ],
    ["no expires_in", answer("access_token=t&state=s1"), "s1"],
    ["expires_in 0", answer("access_token=t&expires_in=0&state=s1"), "s1"],
    [
      "expires_in not a number",
      answer("access_token=t&expires_in=soon&state=s1"),
      "s1",
    ],
    [
      "expires_in hexadecimal",
      answer("access_token=t&expires_in=0x10&state=s1"),
      "s1",
    ],
    ["another state", answer("access_token=t&expires_in=3599&state=s0"), "s1"],
    ["no state", answer("access_token=t&expires_in=3599"), "s1"],
    [
      "no request made",
      answer("access_token=t&expires_in=3599&state=s1"),
      null,
    ],
    [
      "the fields after a second #",
      ["pirm://auth#state=s1#access_token=t&expires_in=9"],
      "s1",
    ],
  ])("refuses %s", (_, urls, latest) => {
    expect(readSignInAnswer(urls, latest, now)).toBeNull();
  });

  it.each([
    [
      "decodes + and percent-escapes",
      "access_token=a+b%2Fc&expires_in=60&state=s%201",
      "s 1",
      "a b/c",
    ],
    [
      "reads only up to a second #",
      "access_token=t&expires_in=60&state=s1#state=other",
      "s1",
      "t",
    ],
    [
      "keeps a leading ? in the first name",
      "?x=1&access_token=t&expires_in=60&state=s1",
      "s1",
      "t",
    ],
  ])("%s", (_, fragment, latest, token) => {
    expect(readSignInAnswer(answer(fragment), latest, now)?.accessToken).toBe(
      token,
    );
  });

  it("reads only the first of several URLs", () => {
    const good = "pirm://auth#access_token=second&expires_in=60&state=s1";
    expect(
      readSignInAnswer(
        ["pirm://auth#access_token=first&expires_in=60&state=s1", good],
        "s1",
        now,
      )?.accessToken,
    ).toBe("first");
    expect(readSignInAnswer(["pirm://auth", good], "s1", now)).toBeNull();
  });

  it("stores a negative lifetime as an instant already past, which reads as expired", () => {
    const record = readSignInAnswer(
      answer("access_token=t&expires_in=-5&state=s1"),
      "s1",
      now,
    );
    expect(record?.expiresIn).toBe("2026-12-14T20:16:00.123Z");
    expect(signInStatus(record, now)).toBe("Expired");
  });
});

describe("the sign-in status", () => {
  it.each([
    ["no record", null, "Not Signed In"],
    [
      "no token",
      { accessToken: null, expiresIn: "2027-01-01T00:00:00.000Z" },
      "Not Signed In",
    ],
    ["an empty token", { accessToken: "", expiresIn: null }, "Not Signed In"],
    [
      "a token without expiry",
      { accessToken: "t", expiresIn: null },
      "Signed In",
    ],
    [
      "a token expiring later",
      { accessToken: "t", expiresIn: "2026-12-14T20:16:05.124Z" },
      "Signed In",
    ],
    [
      "a token that has expired",
      { accessToken: "t", expiresIn: "2026-12-14T20:16:05.122Z" },
      "Expired",
    ],
  ] as const)("%s: %s", (_, record, status) => {
    expect(signInStatus(record, now)).toBe(status);
  });
});

describe("the sign-in request", () => {
  it("carries the build's settings and the state, percent-encoded, in the provider's order", () => {
    const url = signInRequest(
      {
        authorizationEndpoint: "https://accounts.example/o/oauth2/v2/auth",
        clientId: "id 1&2",
        redirectPage: "https://redirect.example/auth",
        apiHost: "https://api.example",
      },
      "st/ate",
    );
    expect(url).toBe(
      "https://accounts.example/o/oauth2/v2/auth?client_id=id%201%262" +
        "&redirect_uri=https%3A%2F%2Fredirect.example%2Fauth&response_type=token" +
        "&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.appdata&state=st%2Fate",
    );
  });

  it("makes a fresh state value of 256 random bits for every request", () => {
    const values = new Set(Array.from({ length: 100 }, newStateValue));
    expect(values.size).toBe(100);
    for (const value of values) expect(value).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });
});
