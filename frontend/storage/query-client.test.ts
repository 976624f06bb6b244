import { QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { createQueryClient } from "./query-client";
import { QueryKeys } from "./query-keys";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

it("tries a failed load three more times, after 1, 2 and 4 seconds, then fails", async () => {
  const client = createQueryClient();
  const load = vi.fn(async () => {
    throw "error returned from database: (code: 5) database is locked";
  });
  const observer = new QueryObserver(client, {
    queryKey: [QueryKeys.account],
    queryFn: load,
  });
  const unsubscribe = observer.subscribe(() => {});

  const callsAfter = async (ms: number) => {
    await vi.advanceTimersByTimeAsync(ms);
    return load.mock.calls.length;
  };
  expect(await callsAfter(0)).toBe(1);
  expect([await callsAfter(999), await callsAfter(1)]).toEqual([1, 2]);
  expect([await callsAfter(1999), await callsAfter(1)]).toEqual([2, 3]);
  expect([await callsAfter(3999), await callsAfter(1)]).toEqual([3, 4]);
  expect(await callsAfter(60_000)).toBe(4);
  expect(observer.getCurrentResult()).toMatchObject({
    status: "error",
    error: "error returned from database: (code: 5) database is locked",
  });
  unsubscribe();
});

it("does not retry a failed write", async () => {
  const client = createQueryClient();
  const write = vi.fn(async () => {
    throw "error returned from database: (code: 1555) UNIQUE constraint failed: accounts.id";
  });
  const outcome = client
    .getMutationCache()
    .build(client, { mutationFn: write })
    .execute(undefined)
    .catch((reason: unknown) => reason);
  await vi.advanceTimersByTimeAsync(60_000);
  await expect(outcome).resolves.toMatch(/UNIQUE/);
  expect(write).toHaveBeenCalledTimes(1);
});

it("counts a result as stale at once and drops it 5 minutes after the last view left", async () => {
  const client = createQueryClient();
  const key = [QueryKeys.widget];
  const observer = new QueryObserver(client, {
    queryKey: key,
    queryFn: async () => ["w1"],
  });
  const unsubscribe = observer.subscribe(() => {});
  await vi.advanceTimersByTimeAsync(0);
  expect(observer.getCurrentResult()).toMatchObject({
    data: ["w1"],
    isStale: true,
  });

  unsubscribe();
  await vi.advanceTimersByTimeAsync(5 * 60 * 1000 - 1);
  expect(client.getQueryData(key)).toEqual(["w1"]);
  await vi.advanceTimersByTimeAsync(1);
  expect(client.getQueryData(key)).toBeUndefined();
});
