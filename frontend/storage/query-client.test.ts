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
  const locked = new Error("database is locked");
  const load = vi.fn(() => Promise.reject(locked));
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
    error: locked,
  });
  unsubscribe();
});

it("does not retry a failed write", async () => {
  const client = createQueryClient();
  const refused = new Error("UNIQUE constraint failed: accounts.id");
  const write = vi.fn(() => Promise.reject(refused));
  const outcome = client
    .getMutationCache()
    .build(client, { mutationFn: write })
    .execute(undefined)
    .catch((reason: unknown) => reason);
  await vi.advanceTimersByTimeAsync(60_000);
  await expect(outcome).resolves.toBe(refused);
  expect(write).toHaveBeenCalledTimes(1);
});

it("counts a result as stale at once and drops it 5 minutes after the last view left", async () => {
  const client = createQueryClient();
  const key = [QueryKeys.widget];
  const observer = new QueryObserver(client, {
    queryKey: key,
    queryFn: () => Promise.resolve(["w1"]),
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
