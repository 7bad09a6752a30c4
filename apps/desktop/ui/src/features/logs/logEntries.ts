/**
 * What the logs viewer makes of the game's output: one entry per message, each line with its clock time and level.
 * Logs run to millions of lines, so an entry is classified once, as it comes in, and then only filtered and laid out,
 * and a growing log is extended rather than copied. An entry keeps its text and the levels of its lines; the lines
 * themselves are made again whenever an entry is shown, as only the few entries on screen need them.
 */
import type { LogMessage } from "../../bridge";

export type LogLevel = "error" | "warn" | "info" | "other";
export type ChosenLevel = Exclude<LogLevel, "other">;

export interface LogLine {
  text: string;
  time: string | null;
  level: LogLevel;
}

export interface LogEntry extends LogMessage {
  /** Unique within a view, so that the layout can keep what it measured. */
  readonly id: number;
  /** The number of `lines`. */
  readonly lineCount: number;
  /** The levels of its lines, as `levelBits` gives them. */
  readonly levels: number;
  /** The level of the line before its first one, and that of its last line. */
  readonly levelBefore: LogLevel;
  readonly lastLevel: LogLevel;
  readonly lines: readonly LogLine[];
}

/**
 * Entries in the order of the log. Lists that grow from one another share one array, so that appending a page to a
 * long log costs the page alone: a list reads only the first `length` items, which later appends leave as they are.
 */
export interface EntryList {
  readonly items: readonly LogEntry[];
  readonly length: number;
}

export const NO_ENTRIES: EntryList = { items: [], length: 0 };

export function entryList(entries: readonly LogEntry[]): EntryList {
  return entries.length === 0 ? NO_ENTRIES : { items: entries, length: entries.length };
}

/** The entries of `list` as an array of their own length. */
export function entriesOf(list: EntryList): readonly LogEntry[] {
  return list.items.length === list.length ? list.items : list.items.slice(0, list.length);
}

/** `list` followed by `fresh`. The shared array is extended in place unless another list has already grown it. */
export function appendEntries(list: EntryList, fresh: readonly LogEntry[]): EntryList {
  if (fresh.length === 0) return list;
  const items =
    list.length > 0 && list.items.length === list.length ? (list.items as LogEntry[]) : [...entriesOf(list)];
  for (const entry of fresh) items.push(entry);
  return { items, length: items.length };
}

/** Whether `list` is `earlier` with entries appended, or `earlier` itself. */
export function grewFrom(list: EntryList, earlier: EntryList): boolean {
  return earlier.length === 0 || (list.items === earlier.items && list.length >= earlier.length);
}

/** The index of the entry with `id`, or -1. Ids rise along a list. */
export function indexOfId({ items, length }: EntryList, id: number): number {
  let [low, high] = [0, length - 1];
  while (low <= high) {
    const middle = (low + high) >> 1;
    const found = items[middle]!.id;
    if (found === id) return middle;
    if (found < id) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}

const CLOCK_PREFIX = /^\[(\d{2}:\d{2}:\d{2})(?:[.,]\d+)?\][ \t]*/;
const CONTINUATION = /^[ \t]*(?:at[ \t]|Caused by:|Suppressed:|\.\.\. \d+ more)/;
const THROWABLE = /^(?:Exception in thread|[\w.$]*(?:Exception|Error)(?::|$))/;

const LEVEL_OF_WORD: Record<string, LogLevel> = {
  FATAL: "error",
  ERROR: "error",
  SEVERE: "error",
  WARN: "warn",
  WARNING: "warn",
  INFO: "info",
  DEBUG: "other",
  TRACE: "other",
};

const LEVEL_WORDS = Object.keys(LEVEL_OF_WORD);

const isBlank = (code: number) => code === 32 || code === 9;
/** ASCII letters alone, as a pattern that ignores case matches them. */
const isLetter = (code: number) => (code | 32) >= 97 && (code | 32) <= 122;

/**
 * The level that a word closing one of the bracketed groups at the start of `line` names, as in "[main/WARN]", found
 * without making strings, as every message of a flood is read so. The clock time's group names none, so a line may be
 * read with its clock time or without it alike.
 */
function levelWordIn(line: string): LogLevel | undefined {
  let at = 0;
  for (;;) {
    while (isBlank(line.charCodeAt(at))) at++;
    if (line.charCodeAt(at) !== 91) return undefined;
    const close = line.indexOf("]", at + 1);
    if (close < 0) return undefined;
    let end = close;
    while (end > at + 1 && isBlank(line.charCodeAt(end - 1))) end--;
    // The word stands alone, so it is the whole run of letters that ends the group.
    let start = end;
    while (start > at + 1 && isLetter(line.charCodeAt(start - 1))) start--;
    const before = line.charCodeAt(start - 1);
    if (end - start >= 4 && end - start <= 7 && (before === 91 || before === 47 || isBlank(before)))
      for (const word of LEVEL_WORDS) {
        if (word.length !== end - start) continue;
        let same = true;
        for (let index = 0; same && index < word.length; index++)
          same = (line.charCodeAt(start + index) & ~32) === word.charCodeAt(index);
        if (same) return LEVEL_OF_WORD[word];
      }
    at = close + 1;
  }
}

/** A stack trace's continuation lines carry no level of their own, so they keep the one before them. */
export function levelOf(line: string, previous: LogLevel): LogLevel {
  const named = levelWordIn(line);
  if (named) return named;
  if (line.trim() === "" || CONTINUATION.test(line)) return previous;
  return THROWABLE.test(line) ? "error" : "info";
}

/** The level of a line read with the clock time that it may begin with. */
function levelOfRaw(raw: string, previous: LogLevel): LogLevel {
  return levelWordIn(raw) ?? levelOf(withoutClock(raw), previous);
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** The last second shown and its clock time: a busy log writes many lines within one second. */
let lastClock: { second: number; time: string | null } = { second: NaN, time: null };

function clockTime(timestamp: number | null): string | null {
  if (timestamp === null) return null;
  const second = Math.floor(timestamp / 1000);
  if (second === lastClock.second) return lastClock.time;
  const date = new Date(timestamp);
  const time = Number.isNaN(date.getTime())
    ? null
    : [date.getHours(), date.getMinutes(), date.getSeconds()].map(twoDigits).join(":");
  lastClock = { second, time };
  return time;
}

interface EntryCursor {
  nextId: number;
  /** The level of the line before the next one. */
  level: LogLevel;
}

export const FRESH_CURSOR: EntryCursor = { nextId: 0, level: "info" };

export function cursorAfter({ items, length }: EntryList): EntryCursor {
  const last = items[length - 1];
  return last ? { nextId: last.id + 1, level: last.lastLevel } : FRESH_CURSOR;
}

/** The lines of a message's text, with CR LF and lone CR read as LF. */
function splitLines(text: string): string[] {
  if (text.includes("\r")) return text.replace(/\r\n?/g, "\n").split("\n");
  return text.includes("\n") ? text.split("\n") : [text];
}

/** The lines of one message, each classified after the one before it, starting from `level`. */
function linesOf(text: string, timestamp: number | null, level: LogLevel): LogLine[] {
  let time = clockTime(timestamp);
  const raws = splitLines(text);
  const lines: LogLine[] = new Array(raws.length);
  for (let number = 0; number < raws.length; number++) {
    const raw = raws[number]!;
    const prefix = CLOCK_PREFIX.exec(raw);
    if (prefix) time = prefix[1] ?? time;
    const line = prefix ? raw.slice(prefix[0].length) : raw;
    level = levelOf(line, level);
    lines[number] = { text: line, time, level };
  }
  return lines;
}

const LEVEL_BITS: Record<LogLevel, number> = { error: 1, warn: 2, info: 4, other: 8 };
const LEVELS: LogLevel[] = ["error", "warn", "info", "other"];

/** A line without the clock time that it may begin with. */
function withoutClock(raw: string): string {
  if (raw.charCodeAt(0) !== 91) return raw;
  const prefix = CLOCK_PREFIX.exec(raw);
  return prefix ? raw.slice(prefix[0].length) : raw;
}

/**
 * What an entry keeps of the lines of `text` read after `before`, packed as `Entry` holds it. The lines themselves are
 * not kept, nor made: a flood of messages leaves little behind to collect.
 */
function classify(text: string, before: LogLevel): number {
  let level = before;
  let levels = 0;
  let count = 1;
  if (text.includes("\r") || text.includes("\n")) {
    const raws = splitLines(text);
    count = raws.length;
    for (const raw of raws) levels |= LEVEL_BITS[(level = levelOfRaw(raw, level))];
  } else levels = LEVEL_BITS[(level = levelOfRaw(text, level))];
  return count * 256 + LEVELS.indexOf(before) * 64 + LEVELS.indexOf(level) * 16 + levels;
}

/** The bits of `levels`, as an entry holds the levels of its lines. */
export function levelBits(levels: Iterable<LogLevel>): number {
  let bits = 0;
  for (const level of levels) bits |= LEVEL_BITS[level];
  return bits;
}

/**
 * One message of the log. What the filters ask of it, its levels, is worked out once as it comes in; its lines, which
 * only a shown entry needs, are split and classified again each time they are read, so that a long log holds little
 * beyond its text.
 */
class Entry implements LogEntry {
  readonly text: string;
  readonly timestamp: number | null;
  readonly source: LogMessage["source"];
  /**
   * A log holds millions of these, so what is known of the lines is one number: from the lowest bits up, the levels
   * as `levelBits` gives them, the indices in `LEVELS` of the last line's level and of the level before the first
   * line, and the number of lines.
   */
  readonly #known: number;

  constructor(
    { text, timestamp, source }: LogMessage,
    readonly id: number,
    before: LogLevel,
  ) {
    this.text = text;
    this.timestamp = timestamp;
    // One string for each source, rather than a copy of it in every message that the bridge hands over.
    this.source = source === "launcher" ? "launcher" : "game";
    this.#known = classify(text, before);
  }

  get lineCount(): number {
    return Math.floor(this.#known / 256);
  }

  get levels(): number {
    return this.#known & 15;
  }

  get levelBefore(): LogLevel {
    return LEVELS[(this.#known >> 6) & 3]!;
  }

  get lastLevel(): LogLevel {
    return LEVELS[(this.#known >> 4) & 3]!;
  }

  get lines(): readonly LogLine[] {
    return linesOf(this.text, this.timestamp, this.levelBefore);
  }
}

/** The entries of `messages`, continuing after `cursor`. */
export function buildEntries(messages: readonly LogMessage[], cursor: EntryCursor): LogEntry[] {
  let { nextId, level } = cursor;
  const entries: LogEntry[] = new Array(messages.length);
  for (let index = 0; index < messages.length; index++) {
    const entry = new Entry(messages[index]!, nextId++, level);
    entries[index] = entry;
    level = entry.lastLevel;
  }
  return entries;
}

/**
 * `front` followed by `list`, whose first entries were classified without knowing what came before them: those whose
 * first line a level carried over from `front` changes are built again, up to the first that it leaves as it was.
 */
export function prependEntries(front: readonly LogEntry[], list: EntryList): EntryList {
  const joined = [...front];
  let level = front.at(-1)?.lastLevel;
  for (let index = 0; index < list.length; index++) {
    const entry = list.items[index]!;
    if (level === undefined || entry.levelBefore === level) {
      level = undefined;
      joined.push(entry);
      continue;
    }
    const [rebuilt] = buildEntries([entry], { nextId: entry.id, level });
    level = rebuilt!.lastLevel === entry.lastLevel ? undefined : rebuilt!.lastLevel;
    joined.push(rebuilt!);
  }
  return entryList(joined);
}

function sameMessage(a: LogMessage, b: LogMessage): boolean {
  return a.text === b.text && a.timestamp === b.timestamp && a.source === b.source;
}

/** How many messages at the start of `next` repeat the end of `held`, as when a saved log is read again or has grown. */
function overlap(held: readonly LogMessage[], next: readonly LogMessage[]): number {
  const first = next[0];
  if (!first) return 0;
  for (let start = Math.max(0, held.length - next.length); start < held.length; start++) {
    if (!sameMessage(held[start]!, first)) continue;
    let length = 1;
    while (start + length < held.length && sameMessage(held[start + length]!, next[length]!)) length++;
    if (start + length === held.length) return length;
  }
  return 0;
}

/** The entries for a list of messages that replaces `held`: what repeats keeps its entries, and so its place. */
export function replaceEntries(held: EntryList, messages: readonly LogMessage[]): EntryList {
  const entries = entriesOf(held);
  const kept = entryList(entries.slice(entries.length - overlap(entries, messages)));
  const fresh = buildEntries(messages.slice(kept.length), { ...cursorAfter(kept), nextId: cursorAfter(held).nextId });
  return kept.length === held.length && fresh.length === 0 ? held : entryList([...entriesOf(kept), ...fresh]);
}

/**
 * Whether a text, lower-cased, contains `needle`. For a needle of plain ASCII a search that ignores case gives the same
 * without making a lower-cased copy of every text, which on a long log is most of a search's cost.
 */
function containing(needle: string): (text: string) => boolean {
  if (needle === "") return () => true;
  if (!/^[\x20-\x7e]*$/.test(needle)) return (text) => text.toLowerCase().includes(needle);
  const pattern = new RegExp(needle.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"), "i");
  return (text) => pattern.test(text);
}

interface LogFilter {
  search: string;
  levels: ReadonlySet<ChosenLevel>;
}

/** A filter's result over a list, from which the result over a longer list of the same log is carried on. */
export interface FilteredEntries {
  entries: EntryList;
  shown: EntryList;
}

/**
 * The entries that `filter` lets through. Given the same filter's result over a list that `entries` grew from, only
 * the appended entries are looked at.
 */
export function filterEntries(entries: EntryList, { search, levels }: LogFilter, earlier?: FilteredEntries): EntryList {
  const needle = search.trim().toLowerCase();
  if (needle === "" && levels.size === 0) return entries;
  const bits = levelBits(levels);
  const contains = containing(needle);
  const matches = (entry: LogEntry) => (bits === 0 || (entry.levels & bits) !== 0) && contains(entry.text);
  const carried = earlier && grewFrom(entries, earlier.entries) ? earlier : undefined;
  const fresh: LogEntry[] = [];
  for (let index = carried?.entries.length ?? 0; index < entries.length; index++) {
    const entry = entries.items[index]!;
    if (matches(entry)) fresh.push(entry);
  }
  return carried ? appendEntries(carried.shown, fresh) : entryList(fresh);
}
