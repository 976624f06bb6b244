import {
  afterAll,
  afterEach,
  beforeAll,
  describe,
  expect,
  it,
  vi,
} from "vitest";
import { startOfLocalDay } from "./ledger-day";

describe("startOfLocalDay", () => {
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "Europe/Berlin";
  });
  afterAll(() => {
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });
  afterEach(() => vi.useRealTimers());

  // Instants in UTC; Berlin is at +01:00 in winter and +02:00 in summer.
  it.each([
    [
      "the last moment of an ordinary day",
      "2024-06-15T21:59:59.999Z",
      "2024-06-14T22:00:00.000Z",
    ],
    [
      "the last moment of the day summer time begins",
      "2024-03-31T21:59:59.999Z",
      "2024-03-30T23:00:00.000Z",
    ],
    [
      "the last moment of the day summer time ends",
      "2024-10-27T22:59:59.999Z",
      "2024-10-26T22:00:00.000Z",
    ],
    [
      "local midnight itself",
      "2024-10-26T22:00:00.000Z",
      "2024-10-26T22:00:00.000Z",
    ],
  ])("gives the local midnight of %s", (_, moment, midnight) => {
    const given = new Date(moment);
    expect(startOfLocalDay(given).toISOString()).toBe(midnight);
    expect(given.toISOString()).toBe(moment);
  });

  it("takes the current time by default", () => {
    vi.useFakeTimers({ now: new Date("2024-03-31T21:59:59.999Z") });
    expect(startOfLocalDay().toISOString()).toBe("2024-03-30T23:00:00.000Z");
  });
});
