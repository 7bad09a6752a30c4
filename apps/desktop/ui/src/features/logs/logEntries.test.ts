import { describe, expect, test } from "vitest";
import type { LogMessage } from "../../bridge";
import {
  appendMessages,
  BLOCK,
  buildEntries,
  cursorAfter,
  entriesOf,
  joinFront,
  FRESH_CURSOR,
  levelOf,
  listOfIds,
  NO_ENTRIES,
  replaceEntries,
  type EntryList,
  type LogEntry,
  type LogLevel,
} from "./logEntries";
import { prependEntries } from "../../testing/logEntries";
import { filterEntries, filterFrom, filterFurther, joinFound } from "./logFilter";
import { builtRange, LogLayouter, layoutWith, SCROLL_LIMIT, ScrollMap, type LogLayout } from "./logLayout";

/** The tops of a layout's first `count` entries, and past the last one its bottom. */
const topsOf = (layout: LogLayout, count: number) => Array.from({ length: count }, (_, index) => layout.top(index));

const game = (text: string, timestamp: number | null = null): LogMessage => ({ text, timestamp, source: "game" });

describe("the level of a line", () => {
  test.for<[string, LogLevel, LogLevel]>([
    ["[Render thread/WARN]: Missing sound", "info", "warn"],
    ["[main/ERROR] [mixin]: Failed", "info", "error"],
    ["[Worker-1/debug ]: chunk", "info", "other"],
    ["[12:00:00 SEVERE]: old style", "info", "error"],
    ["[12:00:00] \t[Server thread/Warning\t]: a later group", "info", "warn"],
    ["[main/xWARN]: a word that only ends in a level", "error", "info"],
    ["[main/WARN: no group closed", "error", "info"],
    ["[main-WARN]: a word after a dash", "error", "info"],
    ["Starting [main/WARN]: not at the start", "error", "info"],
    ["  [main/WARN]: after blanks, not at the start", "error", "info"],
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
    const [entry] = entriesOf(buildEntries([game("first\n[10:11:12.345] second\r\nthird\rfourth")], FRESH_CURSOR));
    expect(entry?.lines.map(({ text, time }) => [text, time])).toEqual([
      ["first", null],
      ["second", "10:11:12"],
      ["third", "10:11:12"],
      ["fourth", "10:11:12"],
    ]);
  });

  test("a stack trace keeps its level across messages, and ids follow on", () => {
    const first = entriesOf(buildEntries([game("[main/WARN]: Ticking entity")], FRESH_CURSOR));
    const [next] = entriesOf(buildEntries([game("\tat a.b.C.d(C.java:1)")], { nextId: 1, level: "warn" }));
    expect(first[0]?.id).toBe(0);
    expect(next).toMatchObject({ id: 1, lines: [{ level: "warn" }] });
  });

  test("pages read in order, or the end first and then what comes before it, classify as the whole log at once", () => {
    const messages = [
      game("[main/WARN]: Ticking entity\r\n\tat a.b.C.d(C.java:1)"),
      game("\tat e.f.G.h(G.java:2)"),
      game("Caused by: java.io.IOException"),
      game("java.lang.IllegalStateException: broken"),
      game("\t... 3 more\rplain words"),
      game("\tat i.j.K.l(K.java:3)"),
    ];
    const levels = (entries: readonly LogEntry[]) => entries.map(({ lines }) => lines.map(({ level }) => level));
    const whole = entriesOf(buildEntries(messages, FRESH_CURSOR));
    let list = NO_ENTRIES;
    for (const page of [messages.slice(0, 1), messages.slice(1, 3), messages.slice(3)])
      list = appendMessages(list, page, cursorAfter(list).nextId);
    const paged = entriesOf(list);
    expect(paged.map(({ id }) => id)).toEqual([0, 1, 2, 3, 4, 5]);
    expect(paged.map(({ lineCount }) => lineCount)).toEqual([2, 1, 1, 1, 2, 1]);
    expect(levels(paged)).toEqual(levels(whole));
    // A log opened at its end: the last messages come first, knowing nothing of the stack trace they continue.
    for (const seam of [1, 2, 4]) {
      const end = buildEntries(messages.slice(seam), { nextId: seam, level: "info" });
      const joined = entriesOf(prependEntries(buildEntries(messages.slice(0, seam), FRESH_CURSOR), end));
      expect(joined.map(({ id }) => id)).toEqual([0, 1, 2, 3, 4, 5]);
      expect(levels(joined)).toEqual(levels(whole));
      expect(joined.map(({ levels }) => levels)).toEqual(whole.map(({ levels }) => levels));
    }
    expect(levels(whole)).toEqual([["warn", "warn"], ["warn"], ["warn"], ["error"], ["error", "info"], ["info"]]);
  });

  test("a timestamp gives the first lines their time, until a line gives its own", () => {
    const at = new Date(2026, 0, 2, 3, 4, 5).getTime();
    const times = (text: string) =>
      entriesOf(buildEntries([game(text, at)], FRESH_CURSOR))[0]!.lines.map(({ time }) => time);
    expect(times("one\ntwo\n[10:11:12.345] three\nfour")).toEqual(["03:04:05", "03:04:05", "10:11:12", "10:11:12"]);
    expect(times("[10:11:12] one\ntwo")).toEqual(["10:11:12", "10:11:12"]);
    expect(times("[10:11] one")).toEqual(["03:04:05"]);
  });
});

describe("reading a saved log again", () => {
  const read = (lines: string[]) => lines.map((line) => game(line));

  test("the same content keeps every entry", () => {
    const held = replaceEntries(NO_ENTRIES, read(["a", "b", "c"]));
    expect(replaceEntries(held, read(["a", "b", "c"]))).toBe(held);
  });

  test("a log whose start was cut keeps what repeats and numbers the rest after the last id", () => {
    const held = replaceEntries(NO_ENTRIES, read(["a", "b", "a", "b"]));
    const next = replaceEntries(held, read(["a", "b", "c"]));
    expect(entriesOf(next).map(({ id, text }) => [id, text])).toEqual([
      [2, "a"],
      [3, "b"],
      [4, "c"],
    ]);
    expect(entriesOf(next)[0]).toEqual(entriesOf(held)[2]);
  });

  test("other content is built afresh", () => {
    const held = replaceEntries(NO_ENTRIES, read(["a", "b"]));
    expect(entriesOf(replaceEntries(held, read(["x"]))).map(({ id }) => id)).toEqual([2]);
  });
});

describe("a growing log", () => {
  const lines = (from: number, count: number) =>
    Array.from({ length: count }, (_, index) => game(`line ${from + index}`));
  const grow = (list = NO_ENTRIES, count = 3) => appendMessages(list, lines(list.length, count), list.length);

  test("appending extends the list, while a list it grew from keeps what it held", () => {
    const first = grow();
    const second = grow(first);
    expect(second.ids).toBe(first.ids);
    expect(entriesOf(first).map(({ text }) => text)).toEqual(["line 0", "line 1", "line 2"]);
    expect(entriesOf(second).map(({ id }) => id)).toEqual([0, 1, 2, 3, 4, 5]);
    // Growing an earlier list again must not disturb the later one.
    const other = appendMessages(buildEntries(entriesOf(first), FRESH_CURSOR), [game("elsewhere")], 3);
    const grown = appendMessages(first, [game("line 3")], 3);
    expect(grown.ids).not.toBe(first.ids);
    expect(entriesOf(grown).at(-1)?.text).toBe("line 3");
    expect(entriesOf(other).map(({ text }) => text)).toEqual(["line 0", "line 1", "line 2", "elsewhere"]);
    expect(entriesOf(second).at(-1)?.text).toBe("line 5");
    // A page read again, in part or whole, adds only what comes after the list's last entry.
    const again = appendMessages(second, lines(4, 4), 4);
    expect(entriesOf(again).map(({ text }) => text)).toEqual([0, 1, 2, 3, 4, 5, 6, 7].map((line) => `line ${line}`));
    expect(appendMessages(again, lines(2, 3), 2)).toBe(again);
  });

  test("a filter carried on over appended entries gives what filtering the whole log gives", () => {
    const filter = { search: "1", levels: new Set<never>() };
    let list = grow(NO_ENTRIES, 12);
    let earlier = filterFrom(list, filter);
    for (let round = 0; round < 3; round++) {
      list = grow(list, 7);
      earlier = filterFrom(list, filter, earlier);
      expect(entriesOf(earlier.shown)).toEqual(entriesOf(filterEntries(list, filter)));
    }
    expect(entriesOf(earlier.shown).map(({ text }) => text)).toContain("line 31");
    // Results of other lists are not carried on.
    const elsewhere = buildEntries(lines(100, 3), FRESH_CURSOR);
    expect(entriesOf(filterEntries(elsewhere, filter, earlier)).map(({ text }) => text)).toEqual([
      "line 100",
      "line 101",
      "line 102",
    ]);
  });

  test("the layout carried on over appends and measurements is the layout laid out afresh", () => {
    const mixed = (count: number, from: number) =>
      Array.from({ length: count }, (_, index): LogMessage => ({
        text: index % 3 === 0 ? `a\nb ${from + index}` : `c ${from + index}`,
        timestamp: null,
        source: (from + index) % 5 < 2 ? "launcher" : "game",
      }));
    const carried = new LogLayouter();
    let list = NO_ENTRIES;
    for (let round = 0; round < 4; round++) {
      list = appendMessages(list, mixed(50, list.length), list.length);
      carried.layout(list, true);
      expect(carried.measure(new Map([[round * 40 + 5, 300]]))).toBe(true);
    }
    // Within rounding of what is laid out already: nothing moves.
    expect(
      carried.measure(
        new Map([
          [5, 300.2],
          [8, 21.6],
        ]),
      ),
    ).toBe(false);
    const layout = carried.layout(list, true);

    const fresh = new LogLayouter();
    fresh.layout(list, true);
    fresh.measure(new Map([0, 1, 2, 3].map((round) => [round * 40 + 5, 300])));
    const expected = fresh.layout(list, true);
    expect(layout.count).toBe(200);
    expect(topsOf(layout, 201)).toEqual(topsOf(expected, 201));
    expect(layout.contentHeight).toBeCloseTo(expected.contentHeight);
    expect(layout.top(6) - layout.top(5)).toBe(300);
    // Each point of the entries' space is found in the entry that covers it, on either side of a run's edge.
    for (let index = 0; index < 200; index++) {
      expect(layout.entryAt(layout.top(index))).toBe(index);
      expect(layout.entryAt(layout.top(index + 1) - 0.01)).toBe(index);
    }
    expect([layout.entryAt(-5), layout.entryAt(layout.contentHeight)]).toEqual([0, 199]);
    // Entry 0 starts the launcher's group and has two lines.
    expect(layout.top(1)).toBeCloseTo(2 * 21.6 + 40);
  });
});

test("a layout whose measurements are forgotten is the layout of the estimates, for the entries it holds and more", () => {
  const messages = Array.from({ length: 100 }, (_, index) =>
    index % 10 === 0 ? { ...game(`a\nb ${index}`), source: "launcher" as const } : game(`c ${index}`),
  );
  const list = buildEntries(messages.slice(0, 80), FRESH_CURSOR);
  const layouter = new LogLayouter();
  layouter.layout(list, true);
  layouter.measure(
    new Map([
      [0, 300],
      [41, 90],
      [79, 10],
    ]),
  );
  layouter.layout(list, true);
  layouter.forget();
  const grown = appendMessages(list, messages.slice(80), 80);
  const layout = layouter.layout(grown, true);
  const expected = new LogLayouter().layout(grown, true);
  expect(topsOf(layout, 101)).toEqual(topsOf(expected, 101));
});

test("a layout carried on over entries put in front of it and after it is the layout laid out afresh", () => {
  const messages = Array.from({ length: 90 }, (_, index): LogMessage => ({
    text: index % 4 === 0 ? `[main/WARN]: a\n\tat b ${index}` : `\tat c ${index}`,
    timestamp: null,
    source: index === 39 || index === 40 || index % 9 === 0 ? "launcher" : "game",
  }));
  const end = buildEntries(messages.slice(40, 70), { nextId: 40, level: "info" });
  const carried = new LogLayouter();
  carried.layout(end, true);
  carried.measure(new Map([[65, 300]]));
  // The front read behind the end changes the levels carried into the end, and the group at its seam.
  const levelsAt40 = entriesOf(end)[0]!.levelBefore;
  const joined = prependEntries(buildEntries(messages.slice(0, 40), FRESH_CURSOR), end);
  expect(entriesOf(joined)[40]!.levelBefore).not.toBe(levelsAt40);
  const list = appendMessages(joined, messages.slice(70), 70);
  expect(carried.reuses(list, true)).toBe(30);
  // A list that does not hold the laid out entries in a row is laid out afresh.
  const gapped = entriesOf(list).filter(({ id }) => id !== 50);
  expect(
    carried.reuses(
      listOfIds(
        list.store,
        gapped.map(({ id }) => id),
      ),
      true,
    ),
  ).toBe(-1);
  const layout = carried.layout(list, true);

  const fresh = new LogLayouter();
  fresh.layout(list, true);
  fresh.measure(new Map([[65, 300]]));
  const expected = fresh.layout(list, true);
  expect(topsOf(layout, 91)).toEqual(topsOf(expected, 91));
  expect(layout.top(66) - layout.top(65)).toBe(300);
});

test("what a layouter carries on of a list follows the entries that it last laid out", () => {
  const all = buildEntries(
    Array.from({ length: 40 }, (_, index) => game(index % 4 === 0 ? `[main/WARN]: w ${index}` : `i ${index}`)),
    FRESH_CURSOR,
  );
  const warnings = filterEntries(all, { search: "", levels: new Set(["warn"] as const) });
  const layouter = new LogLayouter();
  layouter.layout(all, true);
  // Asked the same of the same lists again, after each laid out something else.
  for (let round = 0; round < 2; round++) {
    expect([layouter.reuses(all, true), layouter.reuses(warnings, true)]).toEqual([40, -1]);
    layouter.layout(warnings, true);
    expect([layouter.reuses(all, true), layouter.reuses(warnings, true), layouter.reuses(warnings, false)]).toEqual([
      -1, 10, -1,
    ]);
    layouter.layout(all, true);
  }
});

test.for([true, false])(
  "a layouter that lays the same list out again, grouped %s, carries it on as laid out then",
  (grouped) => {
    const all = buildEntries(
      Array.from({ length: 40 }, (_, index) => ({
        ...game(`i ${index}`),
        source: index % 8 < 4 ? "game" : "launcher",
      })),
      FRESH_CURSOR,
    );
    const layouter = new LogLayouter();
    layouter.layout(all, !grouped);
    // Asked before it lays the list out the other way, as choosing a layouter asks.
    expect(layouter.reuses(all, grouped)).toBe(-1);
    const layout = layouter.layout(all, grouped);
    expect([layouter.reuses(all, grouped), layouter.reuses(all, !grouped)]).toEqual([40, -1]);
    expect(topsOf(layout, 41)).toEqual(topsOf(new LogLayouter().layout(all, grouped), 41));
  },
);

test("the whole log's layout waits behind the parts that a filter and a search show, and is found again as it was", () => {
  const messages = Array.from({ length: 300 }, (_, index) =>
    game(index % 7 === 0 ? `[main/WARN]: slow ${index}` : `[main/INFO]: line ${index}`),
  );
  const all = buildEntries(messages, FRESH_CURSOR);
  const layouters = [new LogLayouter(), new LogLayouter()];
  const whole = layoutWith(layouters, all, true);
  const wholeLayouter = layouters[0];
  const held = topsOf(whole, whole.count + 1);
  const warn = { search: "", levels: new Set(["warn"] as const) };
  // Each round shows its parts one after another, and then the whole log again.
  const rounds = [
    [warn],
    [warn, { search: "line 4", levels: new Set<never>() }],
    [{ ...warn, search: "slow" }, warn],
    // Nothing matches: an empty list carries on into any other, but the whole log's own layout is still the one used.
    [{ ...warn, search: "line 4" }],
  ];
  for (const parts of rounds) {
    for (const part of parts) {
      const shown = filterEntries(all, part);
      const layout = layoutWith(layouters, shown, true);
      expect(layout.count).toBe(shown.length);
      expect(layouters[0]).not.toBe(wholeLayouter);
    }
    expect(topsOf(whole, whole.count + 1)).toEqual(held);
    expect(topsOf(layoutWith(layouters, all, true), whole.count + 1)).toEqual(held);
    expect(layouters[0]).toBe(wholeLayouter);
  }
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
    entriesOf(filterEntries(entries, { search, levels: new Set(levels as never[]) })).map(({ id }) => id);
  expect(texts("", [])).toEqual([0, 1, 2, 3]);
  expect(texts("", ["error", "warn"])).toEqual([0, 1]);
  expect(texts("", ["info"])).toEqual([0, 3]);
  expect(texts("  BROKEN ", [])).toEqual([0]);
  expect(texts("loading\n[main/error]", ["warn"])).toEqual([]);
  // Searched as text, whatever a pattern would make of it, and without regard to case.
  expect(texts("[MAIN/w", [])).toEqual([1]);
  expect(texts("n/.*", [])).toEqual([]);
  expect(texts("Ç", [])).toEqual([]);
});

test("a long log builds only the entries around the viewport", () => {
  const messages = Array.from({ length: 100_000 }, (_, index) => game(`line ${index}`));
  const entries = buildEntries([{ ...messages[0]!, source: "launcher" }, ...messages.slice(1)], FRESH_CURSOR);
  const layouter = new LogLayouter();
  layouter.layout(entries, true);
  expect(layouter.measure(new Map([[1, 100]]))).toBe(true);
  const layout = layouter.layout(entries, true);
  expect(layout.top(1)).toBeCloseTo(61.6);
  expect(layout.top(2)).toBeCloseTo(161.6);
  expect(layout.contentHeight).toBeCloseTo(61.6 + 100 + 99_998 * 21.6 + 24);

  const top = layout.top(50_000) + 12;
  // Nine lines and a part of the tenth are in view.
  const [from, to] = builtRange(layout, top, 200);
  expect([from, to]).toEqual([50_000 - 8, 50_000 + 9 + 9 + 1]);
});

describe("a log taller than the scroll range", () => {
  const height = 5_000_000 * 21.6;
  const viewport = 600;
  const room = SCROLL_LIMIT - viewport;
  const end = height - viewport;

  test("either end of the range is that end of the log, and a drag of the bar goes to the same share of it", () => {
    const map = new ScrollMap();
    expect(map.place(height, height, viewport)).toBe(room);
    expect(map.heard(room, room, height, viewport)).toBe(end);
    expect(map.heard(0, room, height, viewport)).toBe(0);
    expect(map.heard(room / 4, 0, height, viewport)).toBeCloseTo(end / 4);
  });

  test.each([
    ["upwards from the end", room, -1],
    ["downwards from a dragged place", room / 2, 1],
  ])("the wheel moves the lines as far as the scroll, %s", (_, start, direction) => {
    const map = new ScrollMap();
    let y = map.heard(start, 0, height, viewport);
    let scrollTop = start;
    for (let step = 0; step < 50; step++) {
      const next = scrollTop + direction * 120;
      const reached = map.heard(next, scrollTop, height, viewport);
      expect(reached - y).toBeCloseTo(direction * 120);
      [y, scrollTop] = [reached, next];
    }
  });

  test("a place held while the log grows keeps its scroll position, away from the edges of the range", () => {
    const map = new ScrollMap();
    const y = map.heard(room / 2, 0, height, viewport);
    const top = map.place(y, height, viewport);
    expect(top).toBeCloseTo(room / 2);
    expect(map.place(y, height * 2, viewport)).toBeCloseTo(top);
    // Held just above the end, the bar is moved off the edge so that the wheel can still go both ways.
    const near = map.place(end - 100, height, viewport);
    expect(near).toBeLessThanOrEqual(room - viewport);
    expect(map.heard(near, near, height, viewport)).toBeCloseTo(end - 100);
  });

  test("a log that fits scrolls as it is", () => {
    const map = new ScrollMap();
    expect(map.heard(12_345, 0, 1_000_000, viewport)).toBe(12_345);
    expect(map.place(54_321, 1_000_000, viewport)).toBe(54_321);
    expect(map.shift).toBe(0);
  });
});

test("a search over the joined texts of full blocks finds what a search of each text finds", () => {
  const at = new Date(2026, 0, 2, 3, 4, 5).getTime();
  // The blocks from 5,120 on hold long lines, which are placed in them beyond 16 bits.
  const filler = (index: number) => (index >= 5 * BLOCK ? ` ${"x".repeat(64)}` : "");
  const messages = Array.from({ length: 10_000 }, (_, index): LogMessage => ({
    text: index % 1000 === 999 ? `[main/WARN]: Slow ${index}\nline two` : `[main/INFO]: Line ${index}${filler(index)}`,
    timestamp: index % 3 === 0 ? null : at + index,
    source: "game",
  }));
  const list = buildEntries(messages, FRESH_CURSOR);
  const naive = (needle: string, warn: boolean) =>
    messages.flatMap(({ text }, id) =>
      text.toLowerCase().includes(needle) && (!warn || text.includes("WARN")) ? [id] : [],
    );
  const found = (search: string, warn = false) =>
    entriesOf(filterEntries(list, { search, levels: new Set(warn ? (["warn"] as const) : []) })).map(({ id }) => id);
  // A match at either end of a block's texts, within a later line of a text, and in any case.
  for (const needle of [
    `line ${BLOCK - 1}`,
    `line ${BLOCK}`,
    "e two",
    "LINE 99",
    "]: line 1",
    "9999",
    "[main/warn]: slow 4",
    "slow 8",
    "SLOW",
  ])
    expect(found(needle)).toEqual(naive(needle.toLowerCase(), false));
  expect(found("9", true)).toEqual(naive("9", true));
  expect(found("line 4", true)).toEqual([]);
  // Nor does a search run on from one text into the next.
  expect(found("two\n[main")).toEqual([]);
  const entries = entriesOf(list);
  expect(entries.map(({ timestamp }) => timestamp)).toEqual(messages.map(({ timestamp }) => timestamp));
  expect(entries[9999]).toMatchObject({ text: messages[9999]!.text, lineCount: 2, levels: 6 });
});

test("a filter looked through a block at a time from the end, as the log grows, finds what looking at once finds", () => {
  const messages = (from: number, count: number) =>
    Array.from({ length: count }, (_, index): LogMessage => {
      const id = from + index;
      return game(id % 700 === 0 ? `[main/WARN]: Ünicode ${id}` : `[main/INFO]: Line ${id}`);
    });
  const whole = buildEntries(messages(0, 10_000), FRESH_CURSOR);
  // One list holds every id, the other leaves gaps, as a list taken from another would.
  const gapped = listOfIds(
    whole.store,
    Array.from({ length: 10_000 }, (_, id) => id).filter((id) => id % 3 !== 0),
  );
  const filters = [
    { search: "line 4", levels: new Set<never>() },
    { search: "", levels: new Set(["warn"] as const) },
    { search: "ünicode", levels: new Set<never>() },
    { search: "7", levels: new Set(["warn"] as const) },
  ];
  const naive = (list: EntryList, { search, levels }: (typeof filters)[number]) =>
    entriesOf(list).filter(
      ({ text }) => text.toLowerCase().includes(search) && (levels.size === 0 || text.includes("WARN")),
    );
  for (const start of [whole, gapped])
    for (const filter of filters) {
      let list = start;
      let result = filterFrom(list, filter, undefined, 0);
      // The first step has found the matches of the last block alone.
      expect(result.pending).toBeGreaterThan(0);
      expect(entriesOf(joinFound(result).shown)).toEqual(
        naive(list, filter).filter(({ id }) => id >= Math.floor(9999 / BLOCK) * BLOCK),
      );
      for (let step = 0; result.pending > 0; step++) {
        if (step % 2 === 0 && start === whole) {
          list = appendMessages(list, messages(list.length, 50), list.length);
          result = filterFrom(list, filter, result, 0);
        } else result = filterFurther(result, filter, 0);
        if (step === 1) result = joinFound(result);
      }
      const found = entriesOf(joinFound(result).shown);
      expect(found).toEqual(naive(list, filter));
      expect(found.length).toBeGreaterThan(0);
    }
});

test("entries appended across blocks are looked through, whatever the block they start in holds", () => {
  const line = (id: number) => game(id === BLOCK + 5 ? "[main/WARN]: Late" : `[main/INFO]: Line ${id}`);
  const start = buildEntries(
    Array.from({ length: 100 }, (_, id) => line(id)),
    FRESH_CURSOR,
  );
  const grown = appendMessages(
    start,
    Array.from({ length: BLOCK }, (_, index) => line(100 + index)),
    100,
  );
  const warn = { search: "", levels: new Set(["warn"] as const) };
  for (const filter of [warn, { ...warn, search: "late" }, { ...warn, search: "läte" }]) {
    const expected = filter.search === "läte" ? [] : ["[main/WARN]: Late"];
    const found = filterEntries(grown, filter, filterFrom(start, filter));
    expect(entriesOf(found).map(({ text }) => text)).toEqual(expected);
  }
});

test("a level that a message takes from those put in front of it is found by a filter of that level", () => {
  const end = Array.from({ length: 5000 }, (_, index) =>
    game(index === 0 ? "\tat net.example.Thing.run" : "[main/INFO]: Fine"),
  );
  const front = Array.from({ length: 4096 }, (_, index) =>
    game(index === 4095 ? "[main/ERROR]: Failed" : "[main/INFO]: Fine"),
  );
  const opened = buildEntries(end, { nextId: 4096, level: "info" });
  opened.store.put(front, 0, "info");
  const joined = joinFront(opened, 0, 4096);
  const errors = filterEntries(joined, { search: "", levels: new Set(["error"] as const) });
  expect(entriesOf(errors).map(({ id }) => id)).toEqual([4095, 4096]);
});
