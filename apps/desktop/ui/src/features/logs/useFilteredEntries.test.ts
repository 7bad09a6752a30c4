import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { LogMessage } from "../../bridge";
import {
  appendMessages,
  buildEntries,
  cursorAfter,
  entriesOf,
  FRESH_CURSOR,
  replaceEntries,
  type ChosenLevel,
  type EntryList,
} from "./logEntries";
import { prependEntries } from "../../testing/logEntries";
import { filterEntries } from "./logFilter";
import { useFilteredEntries } from "./useFilteredEntries";

const lines = (from: number, to: number, text = "Game"): LogMessage[] =>
  Array.from({ length: to - from }, (_, index) => ({
    text: `[main/INFO]: ${text} line ${from + index}`,
    timestamp: null,
    source: "game",
  }));

const noLevels = new Set<ChosenLevel>();
const SEARCH = "line 1";

/** The log that the view holds: its last 20,000 lines, read first, as a long live log is. */
const held = () => buildEntries(lines(10_000, 30_000), { nextId: 10_000, level: "info" });

/** The changes that the view makes to the list and the search: an append, the others each not an append. */
const changes: [string, (list: EntryList) => [EntryList, string]][] = [
  ["lines appended", (list) => [appendMessages(list, lines(30_000, 31_111), cursorAfter(list).nextId), SEARCH]],
  [
    "the front of the log read in",
    (list) => [prependEntries(buildEntries(lines(0, 10_000), FRESH_CURSOR), list), SEARCH],
  ],
  ["a new run", () => [buildEntries(lines(0, 11_111, "Run"), FRESH_CURSOR), SEARCH]],
  ["a saved file opened", (list) => [replaceEntries(list, lines(0, 11_111, "Saved")), SEARCH]],
  ["another search", (list) => [list, "line 2"]],
];

describe("a filter's steps carried to the end", () => {
  // A slow machine: each look at the clock finds a few milliseconds gone, so that a step looks at a block or two.
  // A stopped clock lets the step under way look through everything that is left.
  let tick = 4;
  beforeEach(() => {
    vi.useFakeTimers();
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += tick));
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
    tick = 4;
  });

  /** Moves the clock a frame at a time until the steps end, as far as a long log's steps can take. */
  async function stepToEnd(result: { current: { stepping: boolean } }) {
    for (let frame = 0; frame < 2_000 && result.current.stepping; frame++)
      await act(() => vi.advanceTimersByTimeAsync(20));
  }

  const ids = (list: EntryList) => entriesOf(list).map(({ id }) => id);

  test.for(
    changes.flatMap(([name, change]) => [
      [`${name}, with the last step`, change, true] as const,
      [`${name}, between steps`, change, false] as const,
    ]),
  )("%s, in one render", async ([, change, withLastStep]) => {
    const before = held();
    const { result, rerender } = renderHook(({ entries, search }) => useFilteredEntries(entries, search, noLevels), {
      initialProps: { entries: before, search: SEARCH },
    });
    expect(result.current.stepping).toBe(true);
    const [after, search] = change(before);
    const expected = ids(filterEntries(after, { search, levels: noLevels }));
    expect(expected.length).toBeGreaterThan(1_000);

    act(() => {
      // The step that the next frame brings looks through the rest of the log, or only a block of it.
      tick = withLastStep ? 0 : 4;
      vi.advanceTimersByTime(20);
      tick = 4;
      rerender({ entries: after, search });
    });
    await stepToEnd(result);
    expect(result.current.stepping).toBe(false);
    expect(ids(result.current.shown)).toEqual(expected);
  });
});
