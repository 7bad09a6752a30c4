import { expect, test } from "vitest";
import { bytesOf, keepLeft } from "./leftViews";
import { buildEntries, FRESH_CURSOR, type EntryList } from "./logEntries";

/** A view of `count` messages of 100 characters each. */
const view = (count: number) => ({
  entries: buildEntries(
    Array.from({ length: count }, (_, index) => ({
      text: `${index}`.padEnd(100, "."),
      timestamp: null,
      source: "game",
    })),
    FRESH_CURSOR,
  ),
});

test("the views kept hold no more than the budget together, the ones left longest ago let go first", () => {
  const [small, large] = [view(1000), view(3000)];
  // Its texts are most of what a view holds.
  expect(bytesOf(small.entries)).toBeGreaterThan(1000 * 101);
  const budget = bytesOf(small.entries) * 2 + bytesOf(large.entries);
  const kept = new Map<string, { entries: EntryList }>();
  const leave = (id: string, left: { entries: EntryList }) => {
    keepLeft(kept, id, left, budget);
    return [...kept.keys()];
  };
  expect(leave("a", small)).toEqual(["a"]);
  expect(leave("b", large)).toEqual(["a", "b"]);
  expect(leave("c", small)).toEqual(["a", "b", "c"]);
  // Left again, a view is the one most lately left.
  expect(leave("a", small)).toEqual(["b", "c", "a"]);
  expect(leave("d", small)).toEqual(["c", "a", "d"]);
  expect(leave("e", large)).toEqual(["a", "d", "e"]);
  // A view larger than the whole budget is not kept, nor does it push the others out; its earlier view goes.
  expect(leave("d", view(8000))).toEqual(["a", "e"]);
  const held = [...kept.values()].reduce((sum, { entries }) => sum + bytesOf(entries), 0);
  expect(held).toBeLessThanOrEqual(budget);
});
