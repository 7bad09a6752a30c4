/**
 * The page's work for each change of the filter or the search, in the real window, on a log of millions of lines that
 * the game is still adding to, against the same on a log of 100 lines. It is measured once the page holds 2 million
 * lines and again at 5 million, and with it the web process's memory and the size of the text that the log holds.
 * The work measured is the page's up to the frames after each change, which show its result: a long log is looked
 * through from its end back, a step at a time, and the steps that come after those frames are not in the figure.
 * Beside it stand the time from each change to the first frame after it, and the launcher's own memory before and after
 * the page reads each long log. A second figure is the page's work over the whole of a search of the long log, from the
 * key to the frame after its last step, against one pass over the same texts in the page's engine that matches them in
 * any case as the search does, measured alike; with the time that the search took, and the share of frames kept at
 * rate while it ran.
 * Each reading of a long log checks the page's memory: over the first reading of a log the web process's anonymous
 * memory may grow beyond what it was with the library alone by at most `GROWTH_PER_TEXT` times the text that the page
 * holds, read again the same log may grow it by no more than `AGAIN_GROWTH` times what the first reading did, and the
 * views that the page keeps once left hold no more than their budget together. The page's own count of what it holds
 * is held to what the benchmark knows of each log: no more and no less text than the lines that it showed.
 */
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../apps/desktop/ui/src/bridge/types/instances";
import { KEPT_BYTES } from "../apps/desktop/ui/src/features/logs/leftViews";
import { App } from "../tests/journeys/rig/app";
import { Desktop } from "../tests/journeys/rig/desktop";
import type { Page } from "../tests/journeys/rig/page";
import { processFigure } from "../tests/rig/sandbox";
import { Keyring } from "../tests/rig/session-bus";
import { signIn } from "../tests/rig/sign-in";
import { waitFor } from "../tests/rig/wait";
import { scriptGame } from "../tests/stand-in/game";
import { benchmark, cheapest, median, memory } from "./rig";
import { floodFault, installLogReadings, lastFloodLine, logHolding, SEARCH_WAYS } from "./rig/log-page";
import { PageWork } from "./rig/page-work";
import { spoiled } from "./rig/spoil";

const LENGTHS = { Two: 2_000_000, Five: 5_000_000 };
/** Past its flood each game goes on writing a line every few milliseconds. */
const TRICKLE = 5;
/** Each of the four changes of a cycle twice. */
const STEPS = 8;
/** What a search looks for, and what it finds in a long log: every flood line whose number begins with a 4. */
const NEEDLE = "line 4";
/**
 * The most that the web process's anonymous memory may grow by beyond the library's own over the first reading of a
 * log, for each megabyte of text that the page holds: the rest of its resident memory is the engine's libraries and
 * fonts, read from their files. The aim is 2; the README states the figure and where the rest lies.
 */
const GROWTH_PER_TEXT = 3.5;
/**
 * The most that the web process's anonymous memory may grow by beyond the library's own over a reading of a log read
 * before, for each megabyte that it grew by over the first reading of it. The page holds the log once, as it did then,
 * but the engine may leave the garbage of a whole reading uncollected beside that of the next, which has made a reading
 * again grow it by 2.6 times what the first did: the README states the figures. The aim is once.
 */
const AGAIN_GROWTH = 3;
/** The most that the launcher may keep of the page's reading of a long log, in megabytes. */
const MOST_KEPT = 16;
/** The display's frame interval, in milliseconds. */
const FRAME = 1000 / 60;
/** The longer span of frames over which an empty change is learned, for the search measured to its end. */
const SPAN = 60;
/** The megabytes of the lines that a game writes besides its flood and its trickle, and more. */
const OTHER_TEXT = 0.01;
/** The lines of the short log's flood. */
const SHORT = 100;
/** The most entries whose texts a reading of the page's list gives. */
const FEW = 200;

/** Whether the region follows its end and has read its start, so that the last flood line built is the log's last. */
function followsEnd(): boolean {
  const region = document.querySelector<HTMLElement>(".log-region");
  if (!region || region.getAttribute("aria-busy") === "true") return false;
  return region.scrollHeight - region.scrollTop - region.clientHeight <= 4;
}

/** The lines that the open log holds, once the region follows its end and has read its start; 0 before that. */
async function heldLines(page: Page): Promise<number> {
  return (await page.evaluate(followsEnd)) ? page.evaluate(lastFloodLine) : 0;
}

/** Whether the last line built is the region's last, and stands inside its view. */
function endInView(): boolean {
  const region = document.querySelector<HTMLElement>(".log-region");
  const line = region && [...region.querySelectorAll<HTMLElement>(".log-line")].at(-1);
  if (!region || !line) return false;
  const [view, box] = [region.getBoundingClientRect(), line.getBoundingClientRect()];
  return box.top >= view.top && box.bottom <= view.bottom + 0.5;
}

declare global {
  interface Window {
    /** The milliseconds from each change made to the first frame after it. */
    changesShown?: number[];
    /** The last array that `allocate` made. */
    young?: number[];
    /** Types in the search as a key would, once the filters are installed. */
    typeSearch?: (text: string) => void;
    /** What the last plain pass over the log's texts found. */
    passed?: { took: number; matches: number };
  }
}

/**
 * Puts in the page the change of each step: "Warn", "All", a search typed, the search cleared, and again. Each notes
 * when the first frame after it begins. Beside them stand a search typed alone, which ends when its steps do, and a
 * plain pass over the log's texts in each of `ways`.
 */
function installFilters(ways: string[]): void {
  const levels = document.querySelector<HTMLElement>('[role="group"][aria-label="Log level"]');
  const search = document.querySelector<HTMLInputElement>('input[aria-label="Search logs"]');
  if (!levels || !search) throw new Error("No log is open");
  const button = (label: string) =>
    [...levels.querySelectorAll("button")].find(({ textContent }) => textContent === label)!;
  const type = (window.typeSearch = (text: string) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(search, text);
    search.dispatchEvent(new Event("input", { bubbles: true }));
  });
  const changes = [() => button("Warn").click(), () => button("All").click(), () => type("line 4"), () => type("")];
  const shown: number[] = (window.changesShown = []);
  const region = document.querySelector<HTMLElement>(".log-region")!;
  window.pageChanges = {
    filter: (step) => {
      const start = performance.now();
      changes[step % changes.length]!();
      requestAnimationFrame(() => shown.push(performance.now() - start));
    },
    search: () => type("line 4"),
    // The way of matching in any case that is given by the number of the step.
    pass: (step) => void (window.passed = window.logReadings!.search("line 4", ways[step]!)),
  };
  window.pageDone = { searched: () => region.getAttribute("aria-busy") !== "true" };
}

/** What each step of a cycle shows: a log's one warning, or its every line, or the lines that match the search. */
const CYCLE = ["warning", "all", "matches", "all"] as const;

/** The first and the last lines of the result of a search that has looked through the whole log. */
function searchEnds(): Promise<{ first: string; last: string }> {
  const region = document.querySelector<HTMLElement>(".log-region")!;
  const texts = () => [...region.querySelectorAll(".log-text")].map(({ textContent }) => textContent ?? "");
  const frame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
  return (async () => {
    await frame();
    const last = texts().at(-1) ?? "";
    region.dispatchEvent(new WheelEvent("wheel", { deltaY: -120, bubbles: true }));
    region.scrollTop = 0;
    while (region.querySelector<HTMLElement>(".log-entry")!.offsetTop > region.scrollTop + 100) await frame();
    return { first: texts()[0] ?? "", last };
  })();
}

/** Opens the logs tab of an instance afresh, by the page's own address, as its card may be out of sight. */
async function openLogs(page: Page, id: string): Promise<void> {
  await page.role("link", "Project Velmor home").click();
  await page.evaluate((route) => void (location.hash = route), `#/instances/${id}?tab=logs`);
  await page.role("region", "Game log output").shown();
}

/** The part of a process's resident memory that no file backs, in megabytes. */
function anonymousMegabytes(pid: number): number {
  return processFigure(pid, "status", "RssAnon") / 1024;
}

/** A collection that the engine wrote down: of which heap, whether of the whole heap, and what it held after it. */
interface Collection {
  heap: string;
  full: boolean;
  megabytes: number;
}

/**
 * The collections that the engine wrote down in `log`. The web process has a heap for the page and one for each of
 * its workers, and each writes down its own.
 */
function collections(log: string): Collection[] {
  return [...log.matchAll(/\[GC<(\w+)>: START M \d+kb => (Eden|Full)Collection,[\s\S]*?=> (\d+(?:\.\d+)?)kb/g)].map(
    ([, heap, kind, kilobytes]) => ({ heap: heap!, full: kind === "Full", megabytes: Number(kilobytes) / 1024 }),
  );
}

/** Allocates `megabytes` of small arrays in the page, each of which dies young. */
function allocate(megabytes: number): void {
  for (let made = 0; made < megabytes * 1024; made++) window.young = new Array<number>(120).fill(made);
}

/**
 * What the script heap holds now, in megabytes: the page is given young objects until the engine collects, and the
 * heap after that collection is read from the engine's record of its collections, which `stderr` gives. A collection
 * of the young objects alone, the most common kind, leaves the old ones that have died since the last collection of
 * them all, so the figure holds those too.
 */
async function heapNow(page: Page, stderr: () => string): Promise<Collection> {
  const from = stderr().length;
  while (collections(stderr().slice(from)).length === 0) await page.evaluate(allocate, 32);
  await page.evaluate(() => void (window.young = undefined));
  return collections(stderr().slice(from))[0]!;
}

/**
 * The collections of the page's heap `heap` that `log` records from `from` on: how many there were of each kind, and
 * what the heap held after the last.
 */
function collectionsSince(log: string, from: number, heap: string): { young: number; whole: number; last: number } {
  const made = collections(log.slice(from)).filter((collection) => collection.heap === heap);
  const whole = made.filter(({ full }) => full).length;
  return { young: made.length - whole, whole, last: made.at(-1)?.megabytes ?? NaN };
}

/** The megabytes of text of the first `lines` flood lines as the game writes them, clock and thread included. */
function floodText(lines: number): number {
  let bytes = 0;
  for (let digits = 1, from = 0; from < lines; digits++, from = 10 ** (digits - 1))
    bytes += (Math.min(lines, 10 ** digits) - from) * ("[00:00:00] [Worker-Main-1/INFO]: Flood line ".length + digits);
  return bytes / 1e6;
}

/** How many flood lines below `lines` have a number that begins with a 4. */
function startingWithFour(lines: number): number {
  let count = 0;
  for (let from = 4; from < lines; from *= 10) count += Math.min(lines, (from / 4) * 5) - from;
  return count;
}

/** Once the game in `directory` has joined, after its flood. */
function floodEnded(directory: string): boolean {
  const log = join(directory, "logs/latest.log");
  return existsSync(log) && readFileSync(log, "utf8").includes("Player joined the game");
}

/** The last flood line below `lines` whose number begins with a 4, which the trickle after the flood never writes. */
function lastStartingWithFour(lines: number): number {
  for (let digits = String(lines).length; ; digits--) {
    const candidate = Number("4".padEnd(digits, "9"));
    if (candidate < lines) return candidate;
  }
}

const mean = (figures: number[]) => figures.reduce((sum, figure) => sum + figure, 0) / figures.length;

await benchmark(async ({ drive, standIn, sandbox }) => {
  await Keyring.start(sandbox);
  await signIn(drive, standIn);
  const create = (name: string) => drive.call<Instance>("create_instance", { name, gameVersion: "1.21.1" });
  const [two, five, short] = [await create("Two"), await create("Five"), await create("Short")];
  scriptGame(two.directory, { flood: LENGTHS.Two, trickle: TRICKLE, then: "play" });
  scriptGame(five.directory, { flood: LENGTHS.Five, trickle: TRICKLE, then: "play" });
  scriptGame(short.directory, { flood: 100, then: "quit" });
  await drive.stop();

  const app = new App(await Desktop.start(sandbox));
  // The script engine writes down each of its collections, and what its heap holds after it.
  sandbox.env.JSC_logGC = "1";
  const page = await app.start();
  await page.resize(1216, 668);
  await waitFor(() => page.evaluate(() => !document.getElementById("startup-screen")), "the library");
  const meter = await PageWork.attach(app);
  const web = app.webProcess;
  const atStart = memory.resident(web);
  const anonymousAtStart = spoiled("page-memory", anonymousMegabytes(web));
  await page.button("Play Short").nth(0).click();
  await page.button("Stop Short").nth(0).shown();
  await page.button("Play Short").nth(0).shown();
  await page.button("Play Two").nth(0).click();
  const ids: Record<string, string> = { Two: two.id, Five: five.id, Short: short.id };
  const directories: Record<string, string> = { Two: two.directory, Five: five.directory, Short: short.directory };
  /** The flood lines that each log showed when it was last read, by instance. */
  const shownLines = new Map([[short.id, SHORT]]);
  /**
   * The most megabytes of text that a view of the log of instance `id` can hold: its flood lines when it was last read,
   * and as many again as a hundredth of them that it may have taken in since, with the game's few other lines.
   */
  const mostText = (id: string) => floodText(Math.ceil((shownLines.get(id) ?? 0) * 1.01)) + OTHER_TEXT;
  /** What the launcher's own process grew by over each reading of a long log, after it. */
  const kept: string[] = [];
  /** The first lines of each log, as it showed them with no filter: every line, whatever its level, is among them. */
  const starts = new Map<string, string>();
  await page.evaluate(installLogReadings, SEARCH_WAYS);
  await openLogs(page, short.id);
  await waitFor(async () => (await heldLines(page)) >= SHORT, "the short log");
  await readStart("Short");
  await checkShown("Short", "all", 0);
  await meter.learnEmpty();
  await meter.learnEmpty(SPAN);
  const { heap: pageHeap, megabytes: heapAtStart } = await heapNow(page, () => app.stderr);
  /** Where the engine's record of its collections stood at the last reading of the memory. */
  let collectedFrom = app.stderr.length;

  async function readStart(name: string): Promise<void> {
    if (starts.has(name)) return;
    const { head } = await page.evaluate(() => window.logReadings!.shown(0, null));
    starts.set(name, head.join("\n"));
  }

  /**
   * Fails unless the open log shows what a step of the cycle leaves once its steps are done: the log's one warning
   * alone, or every line, from the log's first lines on, each flood line once and in order, or each line that matches
   * the search and no other. A long log holds `before` flood lines and more, as it grows.
   */
  async function checkShown(name: string, shows: (typeof CYCLE)[number], before: number): Promise<void> {
    const stepping = () => document.querySelector(".log-region")?.getAttribute("aria-busy") === "true";
    await waitFor(async () => !(await page.evaluate(stepping)), `the steps on ${name}'s log`);
    const list = await page.evaluate(
      (all, needle) => window.logReadings!.shown(all, needle),
      FEW,
      shows === "matches" ? NEEDLE : null,
    );
    const texts = spoiled("log-entries", list.texts);
    const lines = name === "Short" ? SHORT : LENGTHS[name as keyof typeof LENGTHS];
    let fault: string | null = null;
    if (shows === "warning" && (texts.length !== 1 || !texts[0]!.includes("Missing sound")))
      fault = `${list.shown} entries, from "${list.first}" to "${list.last}", in place of its one warning`;
    else if (shows === "all" && list.head.join("\n") !== starts.get(name))
      fault = `${list.shown} entries, from "${list.first}", not from the log's first lines`;
    else if (shows === "all" && name === "Short") fault = floodFault(texts, SHORT);
    else if (shows === "all" && !(list.shown > before && /Flood line \d+$/.test(list.last)))
      fault = `${list.shown} entries, to "${list.last}", with ${before} flood lines read`;
    else if (shows === "matches") {
      const found = spoiled("search-matches", list.shown);
      if (found !== startingWithFour(lines) || list.foreign > 0)
        fault = `${found} matches of "${NEEDLE}", not ${startingWithFour(lines)}, ${list.foreign} of them not matching`;
    }
    if (fault) throw new Error(`${name}'s log showed ${fault}`);
  }

  const figures: string[] = [];
  /** What the web process's anonymous memory grew by beyond the library's own over the first reading of each long log, in megabytes. */
  const firstReadings = new Map<string, number>();
  const measure = async (name: string, least: number) => {
    // The launcher's own memory, with the game's whole flood taken in, before the page reads it.
    const long = name !== "Short";
    if (long) await waitFor(() => floodEnded(directories[name]!), `the end of ${name}'s flood`, 900_000);
    const launcherBefore = { resident: memory.resident(app.pid), anonymous: anonymousMegabytes(app.pid) };
    await openLogs(page, ids[name]!);
    // A busy page may answer a driver's call with nothing it can read; the next call asks again.
    const held = () => heldLines(page).catch(() => 0);
    await waitFor(async () => (await held()) >= least, `${least} lines of ${name}'s log`, 900_000);
    if (!(await page.evaluate(endInView))) throw new Error(`The end of the ${name} log is not in view`);
    const read = await heldLines(page);
    const before = long ? spoiled("log-end", read) : read;
    await readStart(name);
    await page.evaluate(installFilters, SEARCH_WAYS);
    meter.following = name === "Short";
    let work = 0;
    // What each step shows is looked at once its steps are done, after its figure.
    for (let step = 0; step < STEPS; step++) {
      work += (await meter.work("filter", step)) / STEPS;
      await checkShown(name, CYCLE[step % CYCLE.length]!, before);
    }
    const shown = await page.evaluate(() => window.changesShown!);
    if (shown.length !== STEPS) throw new Error(`${shown.length} of ${STEPS} changes came to a frame`);
    if (long) {
      // The log read right after the steps, at its end: one that stopped growing would be filtered as a still one.
      await followEnd();
      const after = spoiled("log-end", await page.evaluate(lastFloodLine));
      if (!(after > before)) throw new Error(`${name}'s log stopped growing at line ${after} during a round`);
      grown.push(`${before} to ${after}`);
      // "Warn" shows the long log's one warning alone; left at "All", the log follows its end as it grows.
      await page.role("group", "Log level").button("Warn").click();
      await waitFor(
        () => page.evaluate(() => document.querySelectorAll(".log-entry").length === 1),
        "the long log's one warning alone",
      );
      await page
        .role("region", "Game log output")
        .text(/Missing sound/)
        .shown();
      await page.role("group", "Log level").button("All").click();
      // A search finds the long log's every match: once its steps are done, the result runs from the first to the last.
      const searched = await searchLong(name);
      await page.label("Search logs").fill("");
      await followEnd();
      // The memory is read before anything is allocated to read it, and the heap from the engine's own last collection:
      // the young objects that bring a collection about would stay in the process's memory for the next reading.
      const webMemory = memory.resident(web);
      const webAnonymous = spoiled("page-memory", anonymousMegabytes(web));
      const collected = collectionsSince(app.stderr, collectedFrom, pageHeap);
      collectedFrom = app.stderr.length;
      const heap = collected.last;
      const holding = spoiled("log-holding", await page.evaluate(logHolding, ids[name]!));
      shownLines.set(ids[name]!, spoiled("log-end", await page.evaluate(lastFloodLine)));
      // The text that the page holds, as it counts it, each store no more than the lines that its log showed: a count
      // too high would loosen the bound on the web process's growth.
      const text = holding.stores.reduce(
        (sum, { characters, instances }) => sum + Math.min(characters / 1e6, Math.max(0, ...instances.map(mostText))),
        0,
      );
      // Each view kept counts no less than the text of the lines that its log showed when it was last read.
      const keptBytes = holding.stores
        .filter((store) => store.kept)
        .reduce(
          (sum, { characters, numbers, instances }) =>
            sum + Math.max(characters + numbers, ...instances.map((id) => floodText(shownLines.get(id)!) * 1e6)),
          0,
        );
      if (keptBytes > KEPT_BYTES)
        throw new Error(
          `The page kept ${(keptBytes / 2 ** 20).toFixed(0)} MiB of the views it left, more than its budget of ` +
            `${(KEPT_BYTES / 2 ** 20).toFixed(0)} MiB`,
        );
      const first = firstReadings.get(name);
      // The same log read again costs the web process no more than its first reading did, but for what the engine has
      // yet to collect.
      const webGrew =
        (first === undefined ? webAnonymous : spoiled("page-memory-again", webAnonymous)) - anonymousAtStart;
      if (first === undefined) {
        firstReadings.set(name, webGrew);
        if (webGrew > GROWTH_PER_TEXT * text)
          throw new Error(
            `The web process grew by ${webGrew.toFixed(0)} MB for the ${text.toFixed(0)} MB of text that the page ` +
              `holds, more than ${GROWTH_PER_TEXT} times as much`,
          );
      } else if (webGrew > AGAIN_GROWTH * first)
        throw new Error(
          `Read again, ${name}'s log grew the web process by ${webGrew.toFixed(0)} MB beyond the library's own, ` +
            `more than ${AGAIN_GROWTH} times the ${first.toFixed(0)} MB of its first reading`,
        );
      const grew = memory.resident(app.pid) - launcherBefore.resident;
      const anonymous = anonymousMegabytes(app.pid) - launcherBefore.anonymous;
      const growth = `${grew.toFixed(1)} MB (${anonymous.toFixed(1)} MB of it anonymous)`;
      kept.push(growth);
      if (grew > MOST_KEPT)
        throw new Error(`The launcher kept ${growth} of the reading of ${name}'s log, more than ${MOST_KEPT} MB`);
      figures.push(
        `${before} lines: ${work.toFixed(1)} ms a change, shown ${mean(shown).toFixed(0)} ms after it ` +
          `(at most ${Math.max(...shown).toFixed(0)}), the web process ${webMemory.toFixed(0)} MB ` +
          `(${atStart.toFixed(0)} MB with the library alone), ${webAnonymous.toFixed(0)} MB of it anonymous ` +
          `(${anonymousAtStart.toFixed(0)} MB), which grew by ${(webGrew / text).toFixed(2)} times the text` +
          (first === undefined ? ", " : ` and ${(webGrew / first).toFixed(2)} times its first reading's growth, `) +
          (collected.young + collected.whole === 0
            ? `and no collection of its script heap since the last reading `
            : `and its script heap ${heap.toFixed(0)} MB after the engine's last collection, of the ` +
              `${collected.young} of its young objects and ${collected.whole} of the whole heap since the last ` +
              `reading `) +
          `(${heapAtStart.toFixed(0)} MB of script heap with the short log alone) ` +
          `for the ${text.toFixed(0)} MB of text that the page holds, ${floodText(before).toFixed(0)} MB of it ` +
          `this log's, in ${holding.stores.length} stores of ` +
          `${holding.stores.map(({ characters, numbers }) => ((characters + numbers) / 1e6).toFixed(0)).join(", ")} MB` +
          ` with their numbers, ${(keptBytes / 1e6).toFixed(0)} MB of them kept of the views left` +
          `; the search took ${searched.work.toFixed(0)} ms of the page's work, and looked through it all ` +
          `${searched.took.toFixed(0)} ms after the key`,
      );
    }
    return work;
  };
  /** The long logs' flood lines before and after each round. */
  const grown: string[] = [];

  /** Brings the open log to its end, where it follows the lines that come. */
  const followEnd = async () => {
    if (await page.evaluate(() => document.querySelector(".log-latest") !== null)) await page.button("Latest").click();
    await waitFor(() => page.evaluate(followsEnd), "the end of the log");
  };

  /**
   * Searches the open long log, which must hold each of its matches once its steps are done: the result runs from the
   * first to the last, and counts them all. Gives the page's work from the key to the frame after the last step, and
   * the frames and milliseconds that it took.
   */
  const searchLong = async (name: string) => {
    const lines = LENGTHS[name as keyof typeof LENGTHS];
    const searched = await meter.workUntil("search", 0, "searched", FRAME);
    const ends = await page.evaluate(searchEnds);
    const lastMatch = `Flood line ${lastStartingWithFour(lines)}`;
    if (!ends.first.endsWith("Flood line 4") || !ends.last.endsWith(lastMatch))
      throw new Error(`The search of ${name}'s log ran from "${ends.first}" to "${ends.last}"`);
    await checkShown(name, "matches", 0);
    return searched;
  };

  // The shorter of the long logs is measured once, before the rounds on the longer one.
  const first = await measure("Two", LENGTHS.Two);
  const floor = await measure("Short", SHORT);
  figures.push(`on ${LENGTHS.Two} lines the ratio was ${(first / floor).toFixed(2)}`);
  console.log(`  ${figures.join("; ")}`);
  await page.role("link", "Project Velmor home").click();
  await page.button("Stop Two").nth(0).click();
  await page.button("Play Two").nth(0).shown();
  await page.button("Play Five").nth(0).click();

  const frames = { shown: 0, due: 0 };
  const took: number[] = [];
  const passes = new Map<string, number[]>();
  let way: string | undefined;
  let searching = false;
  /** The page's work for one plain pass in `choice`, which must count every match. */
  const pass = async (choice: string) => {
    const work = await meter.work("pass", SEARCH_WAYS.indexOf(choice));
    const { matches, took: passTook } = await page.evaluate(() => window.passed!);
    if (matches !== startingWithFour(LENGTHS.Five))
      throw new Error(`The plain pass through ${choice} found ${matches} lines, not ${startingWithFour(LENGTHS.Five)}`);
    passes.set(choice, [...(passes.get(choice) ?? []), passTook]);
    return work;
  };
  return [
    {
      measures: "the page's work for each change of the filter or the search, on a growing log of 5 million lines",
      floorIs: "the same with 100 lines",
      target: 2,
      rounds: 3,
      launcher: () => measure("Five", LENGTHS.Five),
      floor: () => measure("Short", SHORT),
      remark: () =>
        `${figures.join("; ")}; the long log grew during every round (${grown.join(", ")} flood lines); ` +
        `the launcher's own process grew by ${kept.join(", ")} over each reading of a long log, at most ${MOST_KEPT} MB`,
    },
    {
      name: "log-view-long search",
      measures:
        "the page's work over a whole search of the growing log of 5 million lines, from the key to the frame after " +
        "its last step",
      floorIs:
        "one pass over the same texts in the page's engine, each matched in any case, the cheapest of four ways, " +
        "measured alike",
      target: 2,
      rounds: 5,
      launcher: async () => {
        // The rounds of the first figure end on the short log.
        if (!searching) {
          await openLogs(page, ids.Five!);
          await waitFor(async () => (await heldLines(page).catch(() => 0)) >= LENGTHS.Five, "the Five log");
          await page.evaluate(installFilters, SEARCH_WAYS);
          searching = true;
        }
        // Both sides are taken off what an empty change cost on the short log: the lines that keep coming count
        // against each.
        meter.following = false;
        const searched = await searchLong("Five");
        frames.shown += searched.frames;
        frames.due += searched.due;
        took.push(searched.took);
        await page.label("Search logs").fill("");
        await followEnd();
        return searched.work;
      },
      floor: async () => {
        way ??= await cheapest(SEARCH_WAYS, pass);
        return pass(way);
      },
      remark: () => {
        const ways = [...passes].map(([choice, times]) => `${choice} ${median(times).toFixed(0)} ms`).join(", ");
        return (
          `the searches looked through the log ${median(took).toFixed(0)} ms after the key at the median; ` +
          `${frames.shown} of the ${frames.due} frames due while they ran were painted ` +
          `(${((100 * frames.shown) / frames.due).toFixed(0)} %); the pass matched through ${way}, of ${ways} ` +
          `by the page's clock at the median`
        );
      },
    },
  ];
});
