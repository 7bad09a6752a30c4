import { act, fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, onTestFinished, test, vi } from "vitest";
import { stubLayoutParts } from "../../testing/controls";
import { openApp, press, settle } from "../../testing/app";
import type { LiveLogPage, LogMessage } from "../../bridge";
import { deferred, passTime, type Deferred } from "../../testing/scriptedProgram";
import { makeInstance, makeStatus } from "../../testing/launcher";

beforeEach(stubLayoutParts);

const game = (text: string): LogMessage => ({ text, timestamp: null, source: "game" });
const launcher = (text: string): LogMessage => ({ text, timestamp: null, source: "launcher" });

/** A live log that the test writes to, paged as the program pages it: at most `pageSize` messages at a time. */
function liveLog(pageSize = 2) {
  const sessions = new Map<number, LogMessage[]>([[1, []]]);
  let current = 1;
  return {
    write: (...messages: LogMessage[]) => sessions.get(current)!.push(...messages),
    newRun() {
      sessions.set(++current, []);
      return current;
    },
    page({ offset }: { offset: number }): LiveLogPage {
      const messages = sessions.get(current)!;
      const next = Math.min(messages.length, offset + pageSize);
      return { session: current, next, total: messages.length, messages: messages.slice(offset, next) };
    },
  };
}

const region = () => screen.getByRole("region", { name: "Game log output" });
const shownLines = () => [...region().querySelectorAll(".log-text")].map(({ textContent }) => textContent);

test("the live log pages to its end, groups its sources, empties for a new run and resumes after a failure", async () => {
  const log = liveLog();
  log.write(launcher("Starting the game"), game("[main/INFO]: Booting"), game("[main/WARN]: Slow"));
  let session = 1;
  let failing = false;
  const program = await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: session, phase: "running" }),
    log_files: () => [],
    live_log_page: (args) => {
      if (failing) throw "The log is unreadable.";
      return log.page(args);
    },
  });
  await settle();
  expect(shownLines()).toEqual(["Starting the game", "[main/INFO]: Booting", "[main/WARN]: Slow"]);
  expect([...region().querySelectorAll(".log-group-label")].map(({ textContent }) => textContent)).toEqual([
    "Project Velmor",
    "Minecraft",
  ]);
  // The log's length first, then back to back while behind, then at the end again and again.
  const offsets = program.calls("live_log_page").map(({ offset }) => offset);
  expect(offsets.slice(0, 4)).toEqual([Number.MAX_SAFE_INTEGER, 0, 2, 3]);
  expect(new Set(offsets.slice(4))).toEqual(new Set([3]));

  log.write(game("[main/ERROR]: Broken"));
  await settle();
  expect(shownLines()).toHaveLength(4);

  failing = true;
  log.write(game("lost for now"));
  await settle(() => vi.advanceTimersByTime(300));
  expect(screen.getByRole("alert").textContent).toContain("The log is unreadable.");
  const asked = program.calls("live_log_page").length;
  await settle(() => vi.advanceTimersByTime(1000));
  expect(program.calls("live_log_page")).toHaveLength(asked);
  failing = false;
  await press("Retry");
  expect(shownLines()).toContain("lost for now");
  expect(program.calls("live_log_page").at(-1)).toMatchObject({ offset: 5 });

  session = log.newRun();
  log.write(game("A new run"));
  await settle(() =>
    program.emit("launcher-status", { id: "one", status: makeStatus({ revision: 9, log_session: 2 }) }),
  );
  await settle();
  expect(shownLines()).toEqual(["A new run"]);
});

/** The test window lays nothing out: the region is given a screenful of 200 px over the height of its entries. */
function sizeRegion() {
  const element = region();
  const height = () => parseFloat(element.querySelector<HTMLElement>(".log-content")!.style.height);
  let top = 0;
  Object.defineProperties(element, {
    clientHeight: { value: 200 },
    scrollHeight: { get: height },
    scrollTop: { get: () => top, set: (value: number) => (top = Math.max(0, Math.min(value, height() - 200))) },
  });
  const scrollTo = (value: number) =>
    act(() => {
      element.scrollTop = value;
      fireEvent.scroll(element);
    });
  return { element, height, scrollTo };
}

/** The logs tab of a running game whose live log holds 40 lines, which it hands out `pageSize` at a time. */
async function openRunningLog(pageSize: number) {
  const log = liveLog(pageSize);
  log.write(...Array.from({ length: 40 }, (_, index) => game(`line ${index}`)));
  await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    live_log_page: log.page,
  });
  await settle();
  return log;
}

test("a long log opens at its end, then fills in what comes before it, classified as if read from the start", async () => {
  const log = liveLog(1024);
  log.write(...Array.from({ length: 5000 }, (_, index) => game(`line ${index}`)));
  // A stack trace across the place where the view opened.
  log.write(game("[main/WARN]: Ticking entity"), game("\tat a.b.C(C.java:1)"));
  log.write(...Array.from({ length: 2047 }, (_, index) => game(`\tat line ${index}`)));
  log.write(game("last line"));
  const program = await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    // What comes before the end is slow to come, as pages of a busy log are.
    live_log_page: (args) =>
      args.offset < 5002
        ? new Promise<LiveLogPage>((resolve) => setTimeout(() => resolve(log.page(args)), 5000))
        : log.page(args),
  });
  await settle();
  const { height, scrollTo } = sizeRegion();
  await scrollTo(height());
  const offsets = program.calls("live_log_page").map(({ offset }) => offset);
  expect(offsets.slice(0, 2)).toEqual([Number.MAX_SAFE_INTEGER, 5002]);
  // The end is shown before anything of the start has come.
  expect(shownLines().at(-1)).toBe("last line");
  expect(height()).toBeCloseTo(2048 * 21.6 + 40 + 24);
  expect(region().getAttribute("aria-busy")).toBe("true");
  await settle(() => passTime(30_000));
  expect(region().getAttribute("aria-busy")).toBeNull();
  expect(shownLines().at(-1)).toBe("last line");
  expect(height()).toBeCloseTo(7050 * 21.6 + 40 + 24);

  await press("Warn");
  // Every line of the trace is a warning, those first shown at the end included.
  expect(shownLines().at(-1)).toBe("\tat line 2046");
  expect(height()).toBeCloseTo(2049 * 21.6 + 40 + 24);
  await press("All");
  fireEvent.change(screen.getByRole("searchbox", { name: "Search logs" }), { target: { value: "line 4999" } });
  await settle();
  expect(shownLines()).toEqual(["line 4999"]);
});

test("a search of a long log shows the end of its result at once, and the rest once it has looked through the log", async () => {
  const log = liveLog(1024);
  log.write(...Array.from({ length: 30_000 }, (_, index) => game(`[main/INFO]: Line ${index}`)));
  await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    live_log_page: log.page,
  });
  await settle(() => passTime(30_000));
  const { height, scrollTo } = sizeRegion();
  await scrollTo(height());
  expect(region().getAttribute("aria-busy")).toBeNull();

  // A slow machine: each look at the clock finds a few milliseconds gone.
  let clock = performance.now();
  const slow = vi.spyOn(performance, "now").mockImplementation(() => (clock += 4));
  // The frame after the key, before any later step.
  await act(() =>
    fireEvent.change(screen.getByRole("searchbox", { name: "Search logs" }), { target: { value: "line 2" } }),
  );
  expect(shownLines().at(-1)).toBe("[main/INFO]: Line 29999");
  expect(region().getAttribute("aria-busy")).toBe("true");
  const matches = Array.from({ length: 30_000 }, (_, index) => index).filter((index) => String(index).startsWith("2"));
  expect(height()).toBeLessThan(matches.length * 21.6);
  await settle(() => passTime(5_000));
  slow.mockRestore();
  expect(region().getAttribute("aria-busy")).toBeNull();
  expect(height()).toBeCloseTo(matches.length * 21.6 + 40 + 24);
  await scrollTo(0);
  expect(shownLines().slice(0, 3)).toEqual(["[main/INFO]: Line 2", "[main/INFO]: Line 20", "[main/INFO]: Line 21"]);

  // A search that finds nothing at the end says so only once it has looked through the whole log.
  const slower = vi.spyOn(performance, "now").mockImplementation(() => (clock += 4));
  await act(() =>
    fireEvent.change(screen.getByRole("searchbox", { name: "Search logs" }), { target: { value: "line 2 of none" } }),
  );
  expect(region().getAttribute("aria-busy")).toBe("true");
  expect(within(region()).getByRole("status").textContent).toBe("");
  await settle(() => passTime(5_000));
  slower.mockRestore();
  expect(within(region()).getByRole("status").textContent).toBe("No matching logs.");
});

test("a view far behind a flood goes on from its end, and reads what it passed over behind it", async () => {
  const log = liveLog(1024);
  log.write(...Array.from({ length: 40 }, (_, index) => game(`line ${index}`)));
  let slow = false;
  const program = await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    live_log_page: (args) =>
      slow && args.offset >= 1064 && args.offset < 40_040 - 2048
        ? new Promise<LiveLogPage>((resolve) => setTimeout(() => resolve(log.page(args)), 5000))
        : log.page(args),
  });
  await settle();
  const { height, scrollTo } = sizeRegion();
  await scrollTo(height());
  log.write(...Array.from({ length: 40_000 }, (_, index) => game(`line ${40 + index}`)));
  slow = true;
  await act(() => passTime(260));
  await act(() => passTime(20));
  // One page past where it was, then the last messages, before anything between them.
  const offsets = program.calls("live_log_page").map(({ offset }) => offset);
  expect(offsets.slice(offsets.lastIndexOf(40) + 1)).toEqual([40_040 - 2048, 1064, 40_040 - 1024]);
  expect(shownLines().at(-1)).toBe("line 40039");
  expect(height()).toBeCloseTo((1064 + 2048) * 21.6 + 40 + 24);
  expect(region().getAttribute("aria-busy")).toBe("true");
  await settle(() => passTime(300_000));
  expect(height()).toBeCloseTo(40_040 * 21.6 + 40 + 24);
  expect(region().getAttribute("aria-busy")).toBeNull();
  await scrollTo(0);
  await act(() => passTime(20));
  expect(shownLines().slice(0, 2)).toEqual(["line 0", "line 1"]);
});

/** The text of the entry at the top of the viewport, which the region holds in place while it does not follow. */
function lineAtTop(element: HTMLElement): string | null {
  const entries = [...element.querySelectorAll<HTMLElement>(".log-entry")];
  const at = entries.findLast((entry) => parseFloat(entry.style.top) <= element.scrollTop + 12);
  return at?.querySelector(".log-text")?.textContent ?? null;
}

test.for([
  { case: "soon after it went on from its end reads on", after: 500, jumps: false },
  { case: "a while after it went on from its end does so again", after: 1500, jumps: true },
])("a view far behind a flood while it reads what it passed over $case", async ({ after, jumps }) => {
  const log = liveLog(1024);
  log.write(...Array.from({ length: 40 }, (_, index) => game(`line ${index}`)));
  let slow = false;
  const program = await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    // What the view first goes past is slow to come.
    live_log_page: (args) =>
      slow && args.offset >= 1064 && args.offset < 40_040 - 2048
        ? new Promise<LiveLogPage>((resolve) => setTimeout(() => resolve(log.page(args)), 5000))
        : log.page(args),
  });
  await settle();
  const { element, height, scrollTo } = sizeRegion();
  await scrollTo(height());
  log.write(...Array.from({ length: 40_000 }, (_, index) => game(`line ${40 + index}`)));
  slow = true;
  await act(() => passTime(260));
  await act(() => passTime(20));
  expect(shownLines().at(-1)).toBe("line 40039");
  await act(() => passTime(after - 280));
  // A second flood, while the first stretch gone past is still being read.
  const asked = program.calls("live_log_page").length;
  log.write(...Array.from({ length: 40_000 }, (_, index) => game(`line ${40_040 + index}`)));
  await act(() => passTime(260));
  await act(() => passTime(20));
  const offsets = program
    .calls("live_log_page")
    .slice(asked)
    .map(({ offset }) => offset)
    .filter((offset) => offset >= 40_040);
  expect(shownLines().at(-1)).toBe("line 80039");
  expect(region().getAttribute("aria-busy")).toBe("true");
  if (jumps) {
    // One page past where it was, then the last messages, while the first stretch is still to come.
    expect(offsets).toEqual([40_040, 80_040 - 2048, 80_040 - 1024]);
    expect(height()).toBeCloseTo((1064 + 2048 + 1024 + 2048) * 21.6 + 40 + 24);
  } else {
    // Page after page, without going past any.
    expect(offsets.filter((offset) => offset < 80_040)).toEqual(
      Array.from({ length: 40 }, (_, page) => 40_040 + page * 1024),
    );
    expect(height()).toBeCloseTo((1064 + 2048 + 40_000) * 21.6 + 40 + 24);
  }

  // A place read near the end stays in view while the stretches behind it join the view.
  await act(() => fireEvent.wheel(element, { deltaY: -120 }));
  await scrollTo(height() - 200 - 100 * 21.6);
  const place = lineAtTop(element);
  expect(place).toMatch(/^line 799\d\d$/);
  await settle(() => passTime(300_000));
  expect(region().getAttribute("aria-busy")).toBeNull();
  expect(height()).toBeCloseTo(80_040 * 21.6 + 40 + 24);
  expect(lineAtTop(element)).toBe(place);
  // Every line in its place, around each seam of the stretches.
  for (const seam of [1064, 40_040 - 2048, 40_040, 41_064, 80_040 - 2048]) {
    await scrollTo((seam - 2) * 21.6 + 40);
    await act(() => passTime(20));
    const shown = shownLines();
    const at = shown.indexOf(`line ${seam - 1}`);
    expect(shown.slice(at - 1, at + 3)).toEqual([seam - 2, seam - 1, seam, seam + 1].map((line) => `line ${line}`));
  }
  await press("Latest");
  expect(shownLines().at(-1)).toBe("line 80039");
  expect(element.scrollTop).toBe(height() - 200);
});

test("a live log opened again goes on from where it was left, and one left while filling in fills in the rest", async () => {
  const log = liveLog(1024);
  log.write(...Array.from({ length: 6000 }, (_, index) => game(`line ${index}`)));
  let slow = true;
  const program = await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    live_log_page: (args) =>
      slow && args.offset >= 1024 && args.offset < 6000 - 2048
        ? new Promise<LiveLogPage>((resolve) => setTimeout(() => resolve(log.page(args)), 5000))
        : log.page(args),
  });
  // The first two pages before the end are in, the third still to come.
  await settle(() => passTime(6000));
  const first = sizeRegion();
  await first.scrollTo(first.height());
  expect(first.height()).toBeCloseTo((2048 + 2048) * 21.6 + 40 + 24);
  await press("Project Velmor home", "link");
  expect(screen.queryByRole("region", { name: "Game log output" })).toBeNull();
  log.write(game("line 6000"));
  slow = false;
  const asked = program.calls("live_log_page").length;
  await act(() => void (location.hash = "#/instances/one?tab=logs"));
  await settle();
  const again = sizeRegion();
  await again.scrollTo(again.height());
  await settle(() => passTime(30_000));
  // Neither the log's length nor its end read again: on from the end that was shown, and from where filling stopped.
  const offsets = program
    .calls("live_log_page")
    .slice(asked)
    .map(({ offset }) => offset);
  expect(offsets.slice(0, 2).sort((a, b) => a - b)).toEqual([2048, 6000]);
  expect(again.height()).toBeCloseTo(6001 * 21.6 + 40 + 24);
  expect(shownLines().at(-1)).toBe("line 6000");
  await again.scrollTo(0);
  await act(() => passTime(20));
  expect(shownLines().slice(0, 2)).toEqual(["line 0", "line 1"]);
});

test.for([
  // The page that sends the view on from its end, which it shows at once.
  { case: "just as it went on from the end of a flood", pageSize: 1024, at: 40 },
  // The last page of what it went past, which joins the view at once.
  { case: "just as it read the last of what it went past", pageSize: 20_000, at: 20_040 },
])("a live log left $case keeps what it had read, and reads the rest", async ({ pageSize, at }) => {
  const log = liveLog(pageSize);
  log.write(...Array.from({ length: 40 }, (_, index) => game(`line ${index}`)));
  let held: Deferred<LiveLogPage> | undefined;
  await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    live_log_page: (args) =>
      args.offset === at && log.page(args).total > 40 && !held ? (held = deferred()).promise : log.page(args),
  });
  await settle();
  const first = sizeRegion();
  await first.scrollTo(first.height());
  log.write(...Array.from({ length: 40_000 }, (_, index) => game(`line ${40 + index}`)));
  await act(() => passTime(260));
  // The view is left, and the page comes before either is shown.
  await act(async () => {
    fireEvent.click(screen.getByRole("link", { name: "Project Velmor home" }));
    await held!.answer(log.page({ offset: at }));
  });
  await settle();
  expect(screen.queryByRole("region", { name: "Game log output" })).toBeNull();
  await act(() => void (location.hash = "#/instances/one?tab=logs"));
  await settle();
  const again = sizeRegion();
  await again.scrollTo(again.height());
  await settle(() => passTime(300_000));
  expect(again.height()).toBeCloseTo(40_040 * 21.6 + 40 + 24);
  expect(shownLines().at(-1)).toBe("line 40039");
  await again.scrollTo((at - 1) * 21.6 + 52);
  await act(() => passTime(20));
  const shown = shownLines();
  const before = shown.indexOf(`line ${at - 1}`);
  expect(shown.slice(before, before + 2)).toEqual([`line ${at - 1}`, `line ${at}`]);
});

test("a live log left with two stretches still to read goes on with both where they stood", async () => {
  const log = liveLog(1024);
  log.write(...Array.from({ length: 40 }, (_, index) => game(`line ${index}`)));
  let slow = false;
  const program = await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    live_log_page: (args) =>
      slow && args.offset >= 1064 && args.offset < 40_040 - 2048
        ? new Promise<LiveLogPage>((resolve) => setTimeout(() => resolve(log.page(args)), 5000))
        : log.page(args),
  });
  await settle();
  const first = sizeRegion();
  await first.scrollTo(first.height());
  // Two floods a while apart, each gone past: the second stretch starts after the page read past the first one.
  for (const from of [40, 40_040]) {
    log.write(...Array.from({ length: 40_000 }, (_, index) => game(`line ${from + index}`)));
    slow = true;
    await act(() => passTime(260));
    await act(() => passTime(1500));
  }
  // The first page of the first stretch has come and joined the view, the next is still to come.
  await act(() => passTime(4000));
  expect(shownLines().at(-1)).toBe("line 80039");
  const shown = (1064 + 1024 + 2048 + 1024 + 2048) * 21.6 + 40 + 24;
  expect(first.height()).toBeCloseTo(shown, 0);
  await press("Project Velmor home", "link");
  slow = false;
  const asked = program.calls("live_log_page").length;
  await act(() => void (location.hash = "#/instances/one?tab=logs"));
  await settle();
  const again = sizeRegion();
  await again.scrollTo(again.height());
  await settle(() => passTime(300_000));
  expect(region().getAttribute("aria-busy")).toBeNull();
  expect(again.height()).toBeCloseTo(80_040 * 21.6 + 40 + 24);
  // Nothing that the view held is read again: on from its end, and from where the reading of each stretch stood.
  const offsets = program
    .calls("live_log_page")
    .slice(asked)
    .map(({ offset }) => offset);
  const heldBefore = [
    [0, 2088],
    [40_040 - 2048, 41_064],
    [80_040 - 2048, 80_040],
  ];
  expect(offsets.filter((offset) => heldBefore.some(([from, to]) => offset >= from! && offset < to!))).toEqual([]);
  expect(offsets).toEqual(expect.arrayContaining([2088, 41_064]));
  for (const seam of [1064, 2088, 40_040 - 2048, 41_064, 80_040 - 2048]) {
    await again.scrollTo((seam - 2) * 21.6 + 40);
    await act(() => passTime(20));
    const lines = shownLines();
    const at = lines.indexOf(`line ${seam - 1}`);
    expect(lines.slice(at - 1, at + 3)).toEqual([seam - 2, seam - 1, seam, seam + 1].map((line) => `line ${line}`));
  }
});

test("the logs of two instances, read in turn, each go on from where they were left", async () => {
  const logs = { one: liveLog(1024), two: liveLog(1024) };
  for (const [id, log] of Object.entries(logs))
    log.write(...Array.from({ length: 3000 }, (_, index) => game(`${id} line ${index}`)));
  const program = await openApp("/instances/one?tab=logs", {
    instances: () => [makeInstance("one"), makeInstance("two")],
    status: () => makeStatus({ log_session: 1, phase: "running" }),
    log_files: () => [],
    live_log_page: (args) => logs[args.id as keyof typeof logs].page(args),
  });
  await settle(() => passTime(30_000));
  /** The pages asked for before the end of an instance's log. */
  const readOf = (id: string) =>
    program.calls("live_log_page").filter((call) => call.id === id && call.offset < 3000).length;
  const read = readOf("one");
  for (const id of ["two", "one"]) {
    await press("Project Velmor home", "link");
    await act(() => void (location.hash = `#/instances/${id}?tab=logs`));
    await settle(() => passTime(30_000));
  }
  expect(readOf("two")).toBeGreaterThan(0);
  // Only its end is asked for again: nothing before it is read twice.
  expect(readOf("one")).toBe(read);
  expect(shownLines().at(-1)).toBe("one line 2999");
});

test("a scroll away from the end that a page overtakes before it is heard of stops the following", async () => {
  const log = await openRunningLog(40);
  const { element, scrollTo } = sizeRegion();
  await scrollTo(10_000);
  expect(screen.queryByRole("button", { name: "Latest" })).toBeNull();

  // As a drag of the scroll bar does: the scroll event comes with the next frame, after the page.
  element.scrollTop = 100;
  log.write(game("line 40"));
  await act(() => passTime(300));
  expect(element.scrollTop).toBe(100);
  expect(screen.getByRole("button", { name: "Latest" })).toBeTruthy();
});

test("after \u201cLatest\u201d, a wheel turned upwards holds the place it turns from, not the one read before", async () => {
  const log = await openRunningLog(40);
  const { element, height, scrollTo } = sizeRegion();
  await scrollTo(height());
  await act(() => fireEvent.wheel(element, { deltaY: -120 }));
  await scrollTo(100);
  await press("Latest");
  const end = element.scrollTop;
  expect(end).toBe(height() - 200);
  // The wheel stops the following before its scroll is heard; the lines that come meanwhile leave the view be.
  await act(() => fireEvent.wheel(element, { deltaY: -120 }));
  log.write(game("line 40"), game("line 41"));
  await act(() => passTime(300));
  expect(element.scrollTop).toBe(end);
});

test("lines that come while the end is out of sight wait there, and show in order once it is back in sight", async () => {
  const log = await openRunningLog(4);
  const { height, scrollTo } = sizeRegion();
  const grown = height();
  expect(grown).toBeCloseTo(40 * 21.6 + 40 + 24);

  await scrollTo(0);
  log.write(...Array.from({ length: 10 }, (_, index) => game(`line ${40 + index}`)));
  // Asked for after the caught-up pause; held past the next frames.
  await act(() => passTime(260));
  await act(() => passTime(50));
  expect(height()).toBe(grown);
  await scrollTo(grown);
  await act(() => passTime(20));
  expect(height()).toBeCloseTo(50 * 21.6 + 40 + 24);
  // Following again, the region shows its end: every line, in order.
  await scrollTo(height());
  await act(() => passTime(20));
  expect(shownLines()).toEqual(Array.from({ length: 9 }, (_, index) => `line ${41 + index}`));

  // Far from the end, held lines still come, a little later.
  await scrollTo(0);
  log.write(game("line 50"));
  await settle(() => passTime(600));
  expect(height()).toBeCloseTo(51 * 21.6 + 40 + 24);
});

test("the level buttons and the search narrow the log, and say when nothing is left", async () => {
  const log = liveLog(10);
  log.write(
    game("[main/INFO]: Loading\n[main/ERROR]: Broken pack"),
    game("[main/WARN]: Slow tick\n\tat a.b.C(C.java:1)"),
    game("[main/DEBUG]: detail"),
  );
  await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1 }),
    log_files: () => [],
    live_log_page: log.page,
  });
  const levels = within(screen.getByRole("group", { name: "Log level" }));
  fireEvent.click(levels.getByRole("button", { name: "Warn" }));
  await settle();
  expect(shownLines()).toEqual(["[main/WARN]: Slow tick", "\tat a.b.C(C.java:1)"]);
  fireEvent.click(levels.getByRole("button", { name: "Error" }));
  await settle();
  expect(shownLines()).toHaveLength(4);
  expect(levels.getByRole("button", { name: "All" }).getAttribute("aria-pressed")).toBe("false");

  fireEvent.change(screen.getByRole("searchbox", { name: "Search logs" }), { target: { value: "nothing like it" } });
  await settle();
  expect(within(region()).getByRole("status").textContent).toBe("No matching logs.");
  fireEvent.click(levels.getByRole("button", { name: "All" }));
  fireEvent.change(screen.getByRole("searchbox", { name: "Search logs" }), { target: { value: "DETAIL" } });
  await settle();
  expect(shownLines()).toEqual(["[main/DEBUG]: detail"]);
});

test("a saved log is read, cut to its end, shared by name, and a failed share can be tried again", async () => {
  let shares = 0;
  let answer = () => {};
  const program = await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1 }),
    log_files: () => [{ name: "latest.log", modified: 1 }],
    live_log_page: () => ({ session: 1, next: 0, total: 0, messages: [] }),
    read_log_file: () => ({ lines: ["[10:00:00] [main/INFO]: saved line"], truncated: true }),
    share_log: () => {
      if (++shares === 1) throw "The paste service is down.";
      return new Promise<string>((resolve) => (answer = () => resolve("https://paste.example/abc")));
    },
  });
  expect(within(region()).getByRole("status").textContent).toBe("No output yet.");
  expect(screen.getByRole("button", { name: "Share log" })).toHaveProperty("disabled", true);

  fireEvent.click(screen.getByRole("combobox", { name: "Log source" }));
  await settle();
  await press("latest.log", "option");
  expect(shownLines()).toEqual(["[main/INFO]: saved line"]);
  expect(region().querySelector(".log-time")?.textContent).toBe("10:00:00");
  expect(region().querySelector(".log-group-label")).toBeNull();
  expect(screen.getByText("Showing the last 5,000 lines.")).toBeTruthy();

  await press("Share log");
  expect(screen.getByRole("dialog", { name: "Couldn’t share log" }).textContent).toContain(
    "The paste service is down.",
  );
  await press("Retry");
  // While the new try is under way no dialog stands over it, and none says that the log was shared.
  expect(screen.queryByRole("dialog")).toBeNull();
  expect(screen.getByRole("button", { name: "Sharing…" })).toHaveProperty("disabled", true);
  await settle(() => answer());
  expect(screen.getByRole("textbox", { name: "Share link" })).toHaveProperty("value", "https://paste.example/abc");
  expect(program.calls("share_log").at(-1)).toEqual({ id: "one", source: { saved: { name: "latest.log" } } });
});

test("a view being replaced slides out over its successor as it was shown, inert, and is gone once it has left", async () => {
  const log = liveLog(10);
  log.write(game("[main/INFO]: live line"), game("[main/INFO]: other line"));
  await openApp("/instances/one?tab=logs", {
    status: () => makeStatus({ log_session: 1 }),
    log_files: () => [{ name: "latest.log", modified: 1 }],
    live_log_page: log.page,
    read_log_file: () => ({ lines: ["saved line"], truncated: false }),
  });
  await settle();
  const search = (value: string) =>
    act(() => fireEvent.change(screen.getByRole("searchbox", { name: "Search logs" }), { target: { value } }));
  await search("live");
  fireEvent.click(screen.getByRole("combobox", { name: "Log source" }));
  await settle();
  await press("latest.log", "option");
  // What the view leaving shows stays as it was, whatever the search comes to be meanwhile.
  await search("saved");

  expect(shownLines()).toEqual(["saved line"]);
  const leaving = document.querySelector<HTMLElement>(".log-region-frame[data-leaving]");
  expect(leaving?.textContent).toContain("live line");
  expect(leaving?.textContent).not.toContain("other line");
  expect(leaving?.hasAttribute("inert")).toBe(true);
  // An animation of something inside it is not its own.
  fireEvent.animationEnd(leaving!.querySelector(".log-content")!);
  expect(leaving!.isConnected).toBe(true);
  fireEvent.animationEnd(leaving!);
  expect(document.querySelector(".log-region-frame[data-leaving]")).toBeNull();
});

/** A log of `count` lines of `text`, those at the offsets `marked` marked for a search to find. */
const markedLines = (count: number, marked: number[], text = "line") =>
  Array.from({ length: count }, (_, index) => game(`${text} ${index}${marked.includes(index) ? " marked" : ""}`));

/**
 * A change of the list under a search that steps through it: the logs tab is opened on a log of two blocks of the
 * store or more, then `land` brings in the change, and the view ends up holding `after`.
 */
interface ListChange {
  open(): Promise<void>;
  land(): Promise<unknown>;
  after: LogMessage[];
}

const listChanges: Record<string, () => ListChange> = {
  // Opened at its end: the last 2,048 lines, two blocks, are searched while the front is read.
  "the front of the log read in": () => {
    const messages = markedLines(3548, [700, 1600, 2600, 3500]);
    const log = liveLog(4096);
    log.write(...messages);
    const front = deferred<void>();
    return {
      open: () =>
        openApp("/instances/one?tab=logs", {
          status: () => makeStatus({ log_session: 1, phase: "running" }),
          log_files: () => [],
          live_log_page: (args) => (args.offset < 1500 ? front.promise.then(() => log.page(args)) : log.page(args)),
        }).then(() => settle()),
      land: () => front.answer(),
      after: messages,
    };
  },
  // The saved file is asked for before the search, and answers while the live log is still shown.
  "a saved file opened": () => {
    const log = liveLog(4096);
    log.write(...markedLines(3000, [100, 1500, 2500]));
    const saved = markedLines(3000, [200, 1200, 2900], "saved");
    const file = deferred<{ lines: string[]; truncated: boolean }>();
    return {
      async open() {
        await openApp("/instances/one?tab=logs", {
          status: () => makeStatus({ log_session: 1, phase: "running" }),
          log_files: () => [{ name: "latest.log", modified: 1 }],
          live_log_page: log.page,
          read_log_file: () => file.promise,
        });
        await settle(() => passTime(30_000));
        fireEvent.click(screen.getByRole("combobox", { name: "Log source" }));
        await settle();
        await press("latest.log", "option");
        expect(shownLines().at(-1)).toBe("line 2999");
      },
      land: () => file.answer({ lines: saved.map(({ text }) => text), truncated: false }),
      after: saved,
    };
  },
  // Read as the game writes them: the next poll of the live log brings them in.
  "lines appended": () => {
    const log = liveLog(4096);
    log.write(...markedLines(3000, [100, 1500, 2500]));
    const added = markedLines(3010, [3005]).slice(3000);
    return {
      open: () =>
        openApp("/instances/one?tab=logs", {
          status: () => makeStatus({ log_session: 1, phase: "running" }),
          log_files: () => [],
          live_log_page: log.page,
        }).then(() => settle(() => passTime(30_000))),
      land() {
        log.write(...added);
        return passTime(300);
      },
      after: [...markedLines(3000, [100, 1500, 2500]), ...added],
    };
  },
};

test.for(
  (
    [
      ["the front of the log read in", "with the last step"],
      ["the front of the log read in", "between steps"],
      ["a saved file opened", "with the last step"],
      ["a saved file opened", "between steps"],
      ["lines appended", "with the last step"],
    ] as const
  ).flatMap(([change, when]) => ["marked", "nowhere in the log"].map((search) => [change, when, search] as const)),
)('%s, %s of a search for "%s", ends not busy and shows every match', async ([name, when, search]) => {
  const change = listChanges[name]!();
  await change.open();
  // A slow machine: each look at the clock finds 8 ms gone, so that a step looks through one block. A stopped clock
  // lets the step under way look through everything that is left.
  let tick = 8;
  let clock = performance.now();
  const slow = vi.spyOn(performance, "now").mockImplementation(() => (clock += tick));
  onTestFinished(() => slow.mockRestore());
  await act(() =>
    fireEvent.change(screen.getByRole("searchbox", { name: "Search logs" }), { target: { value: search } }),
  );
  expect(region().getAttribute("aria-busy")).toBe("true");

  // The change is shown in one render with the step that the next frame brings, or with none.
  await act(async () => {
    if (when === "with the last step") {
      tick = 0;
      await passTime(20);
      tick = 8;
    }
    await change.land();
  });
  await settle(() => passTime(5_000));
  const matches = change.after.map(({ text }) => text).filter((text) => text.includes(search));
  expect(region().getAttribute("aria-busy")).toBeNull();
  expect(shownLines()).toEqual(matches);
  if (matches.length === 0) expect(within(region()).getByRole("status").textContent).toBe("No matching logs.");
});
