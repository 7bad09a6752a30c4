import { describe, expect, test } from "vitest";
import type { LogMessage } from "../../bridge";
import { buildEntries, filterEntries, FRESH_CURSOR, levelOf, replaceEntries, type LogLevel } from "./logEntries";
import { builtRange, layoutEntries } from "./logLayout";

const game = (text: string, timestamp: number | null = null): LogMessage => ({ text, timestamp, source: "game" });

describe("the level of a line", () => {
  test.for<[string, LogLevel, LogLevel]>([
    ["[Render thread/WARN]: Missing sound", "info", "warn"],
    ["[main/ERROR] [mixin]: Failed", "info", "error"],
    ["[Worker-1/debug ]: chunk", "info", "other"],
    ["[12:00:00 SEVERE]: old style", "info", "error"],
    ["\tat net.example.Thing.run(Thing.java:10)", "warn", "warn"],
    ["    at net.example.Thing.run(Thing.java:10)", "error", "error"],
    ["Caused by: java.io.IOException", "error", "error"],
    ["\t... 12 more", "warn", "warn"],
    ["", "error", "error"],
    ["java.lang.IllegalStateException: broken", "info", "error"],
    ["net.example.LoaderError", "info", "error"],
    ['Exception in thread "main" java.lang.Error', "info", "error"],
    ["attaching the agent", "warn", "info"],
    ["[INFOBAR] is no level", "warn", "info"],
    ["Plain words about an Exception: later", "warn", "info"],
  ])("%j after %s is %s", ([line, previous, level]) => {
    expect(levelOf(line, previous)).toBe(level);
  });
});

describe("building entries", () => {
  test("a bracketed clock time leaves its line and holds for the lines after it", () => {
    const [entry] = buildEntries([game("first\n[10:11:12.345] second\r\nthird\rfourth")], FRESH_CURSOR);
    expect(entry?.lines.map(({ text, time }) => [text, time])).toEqual([
      ["first", null],
      ["second", "10:11:12"],
      ["third", "10:11:12"],
      ["fourth", "10:11:12"],
    ]);
  });

  test("a stack trace keeps its level across messages, and ids follow on", () => {
    const first = buildEntries([game("[main/WARN]: Ticking entity")], FRESH_CURSOR);
    const [next] = buildEntries([game("\tat a.b.C.d(C.java:1)")], { nextId: 1, level: "warn" });
    expect(first[0]?.id).toBe(0);
    expect(next).toMatchObject({ id: 1, lines: [{ level: "warn" }] });
  });

  test("a timestamp gives the first lines their time", () => {
    const at = new Date(2026, 0, 2, 3, 4, 5).getTime();
    expect(buildEntries([game("one", at)], FRESH_CURSOR)[0]?.lines[0]?.time).toBe("03:04:05");
  });
});

describe("reading a saved log again", () => {
  const read = (lines: string[]) => lines.map((line) => game(line));

  test("the same content keeps every entry", () => {
    const held = replaceEntries([], read(["a", "b", "c"]));
    expect(replaceEntries(held, read(["a", "b", "c"]))).toBe(held);
  });

  test("a log whose start was cut keeps what repeats and numbers the rest after the last id", () => {
    const held = replaceEntries([], read(["a", "b", "a", "b"]));
    const next = replaceEntries(held, read(["a", "b", "c"]));
    expect(next.map(({ id, text }) => [id, text])).toEqual([
      [2, "a"],
      [3, "b"],
      [4, "c"],
    ]);
    expect(next[0]).toBe(held[2]);
  });

  test("other content is built afresh", () => {
    const held = replaceEntries([], read(["a", "b"]));
    expect(replaceEntries(held, read(["x"])).map(({ id }) => id)).toEqual([2]);
  });
});

test("filters match an entry by any of its lines and by its whole text", () => {
  const entries = buildEntries(
    [
      game("[main/INFO]: Loading\n[main/ERROR]: Broken pack"),
      game("[main/WARN]: Slow tick"),
      game("[main/DEBUG]: detail"),
      game("[main/INFO]: Done"),
    ],
    FRESH_CURSOR,
  );
  const texts = (search: string, levels: string[]) =>
    filterEntries(entries, { search, levels: new Set(levels as never[]) }).map(({ id }) => id);
  expect(texts("", [])).toEqual([0, 1, 2, 3]);
  expect(texts("", ["error", "warn"])).toEqual([0, 1]);
  expect(texts("", ["info"])).toEqual([0, 3]);
  expect(texts("  BROKEN ", [])).toEqual([0]);
  expect(texts("loading\n[main/error]", ["warn"])).toEqual([]);
});

test("a long log builds only the entries around the viewport", () => {
  const entries = buildEntries(
    Array.from({ length: 100_000 }, (_, index) => game(`line ${index}`)),
    FRESH_CURSOR,
  );
  const layout = layoutEntries(entries, (index) => index === 0, new Map([[1, 100]]));
  expect(layout.offsets[1]).toBeCloseTo(61.6);
  expect(layout.offsets[2]).toBeCloseTo(161.6);
  expect(layout.contentHeight).toBeCloseTo(61.6 + 100 + 99_998 * 21.6 + 24);

  const top = layout.offsets[50_000]! + 12;
  // Nine lines and a part of the tenth are in view.
  const [from, to] = builtRange(layout, top, 200);
  expect([from, to]).toEqual([50_000 - 8, 50_000 + 9 + 9 + 1]);
});
