import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { deferred, passTime } from "../testing/scriptedProgram";
import { ExpiringCache } from "./expiringCache";

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

test("callers share one load, whose value lives as long as it asks from the moment it arrives", async () => {
  const cache = new ExpiringCache<number>((lifetime) => lifetime);
  const slow = deferred<number>();
  const first = cache.get("key", () => slow.promise);
  await passTime(5000);
  const second = cache.get("key", () => 1);
  await slow.answer(100);
  expect([await first, await second]).toEqual([100, 100]);

  await passTime(99);
  expect(cache.peek("key")).toBe(100);
  await passTime(1);
  expect(cache.peek("key")).toBeUndefined();
  expect(await cache.get("key", () => 2)).toBe(2);
});

test("a failure is not remembered", async () => {
  const cache = new ExpiringCache<string>();
  await expect(cache.get("key", () => Promise.reject("offline"))).rejects.toBe("offline");
  expect(await cache.get("key", () => "loaded")).toBe("loaded");
});

test("the oldest loaded entries make room, never one that is still loading", async () => {
  const cache = new ExpiringCache<string>(1000, 3);
  void cache.get("loading", () => deferred<string>().promise);
  for (const key of ["a", "b", "c"]) await cache.get(key, () => key);
  expect(["loading", "a", "b", "c"].filter((key) => cache.has(key))).toEqual(["loading", "b", "c"]);
});
