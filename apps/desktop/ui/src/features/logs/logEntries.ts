/**
 * What the logs viewer makes of the game's output: one entry per message, each line with its clock time and level.
 * Logs run to millions of lines, so a log is held compactly in a store: the texts of a block of messages as one joined
 * string, and what is known of each message (its levels, its number of lines, its source) as one number of a typed
 * array. A message is classified once, as it comes in; the entries that a list hands out, and their lines, are made
 * only when asked for, as only the few entries on screen need them. Lists are the ids of their entries, so that a
 * filter is a scan of numbers and a growing log is extended rather than copied.
 */
import type { LogMessage } from "../../bridge/types/game";

export type LogLevel = "error" | "warn" | "info" | "other";
export type ChosenLevel = Exclude<LogLevel, "other">;

export interface LogLine {
  text: string;
  time: string | null;
  level: LogLevel;
}

export interface LogEntry extends LogMessage {
  /**
   * The time its lines show until one gives its own, kept only while its text gives none: null once it begins with a
   * clock time, as every line of a game's log does, since the text's then stands in its place.
   */
  readonly timestamp: number | null;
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
  // The groups stand at the very start of the line, with blanks between them.
  for (let at = 0; ;) {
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
    while (isBlank(line.charCodeAt(at))) at++;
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

/** The timestamp that a message's lines show, as the store keeps it: none once its text begins with its own clock time. */
function shownTimestamp({ text, timestamp }: LogMessage): number | null {
  if (timestamp === null || text.charCodeAt(0) !== 91 || text.charCodeAt(3) !== 58) return timestamp;
  return CLOCK_PREFIX.test(text) ? null : timestamp;
}

/** A line without the clock time that it may begin with. */
function withoutClock(raw: string): string {
  if (raw.charCodeAt(0) !== 91) return raw;
  const prefix = CLOCK_PREFIX.exec(raw);
  return prefix ? raw.slice(prefix[0].length) : raw;
}

// What is known of a message is one number: from the lowest bits up, the levels of its lines as `levelBits` gives
// them, the indices in `LEVELS` of its last line's level and of the level before its first line, whether it is the
// launcher's, whether it is held at all, and the number of its lines.
const LAST_SHIFT = 4;
const BEFORE_SHIFT = 6;
const LAUNCHER = 1 << 8;
const HELD = 1 << 9;
const LINES = 1024;
const MOST_LINES = 0x3fffff;

/** What is known of the lines of `text` read after `before`, found without making the lines. */
function classify(text: string, before: LogLevel): number {
  let level = before;
  let levels = 0;
  let count = 1;
  if (text.includes("\r") || text.includes("\n")) {
    const raws = splitLines(text);
    count = raws.length;
    for (const raw of raws) levels |= LEVEL_BITS[(level = levelOfRaw(raw, level))];
  } else levels = LEVEL_BITS[(level = levelOfRaw(text, level))];
  return (
    Math.min(count, MOST_LINES) * LINES +
    HELD +
    (LEVELS.indexOf(before) << BEFORE_SHIFT) +
    (LEVELS.indexOf(level) << LAST_SHIFT) +
    levels
  );
}

const lastOf = (known: number): LogLevel => LEVELS[(known >> LAST_SHIFT) & 3]!;
const beforeOf = (known: number): LogLevel => LEVELS[(known >> BEFORE_SHIFT) & 3]!;

/** The bits of `levels`, as an entry holds the levels of its lines. */
export function levelBits(levels: Iterable<LogLevel>): number {
  let bits = 0;
  for (const level of levels) bits |= LEVEL_BITS[level];
  return bits;
}

/**
 * The messages of a block. A page of the live log holds as many, so that the texts a page came as are joined as it is
 * put and let go while they are young, which the engine reclaims at little cost.
 */
export const BLOCK = 1024;
/** What a block's compact clock holds for a message without a timestamp. */
const NO_TIME = 0xffffffff;

/** Pairs of characters are told apart by the low 7 bits of each, ASCII letters in either case alike. */
const PAIR_BITS = 1 << 14;

/** Marks in `pairs` each pair of characters side by side in `text`. */
function pairsOf(text: string, pairs: Uint32Array): Uint32Array {
  let before = text.charCodeAt(0);
  if (before >= 65 && before <= 90) before |= 32;
  for (let index = 1; index < text.length; index++) {
    let code = text.charCodeAt(index);
    if (code >= 65 && code <= 90) code |= 32;
    const pair = ((before & 127) << 7) | (code & 127);
    pairs[pair >> 5]! |= 1 << (pair & 31);
    before = code;
  }
  return pairs;
}

/**
 * A run of messages with consecutive ids. While it fills its texts are held one by one; once full they are joined into
 * one string, which the engine holds at a byte a character for plain text, and its timestamps into whole milliseconds
 * after its first.
 */
class Block {
  count = 0;
  texts: string[] | null = [];
  /** The texts joined by line feeds, which no search can cross as a search is of one line. */
  joined = "";
  /** Where each text starts in `joined`, and after the last one where the next would. */
  starts: Uint16Array | Uint32Array | null = null;
  stamps: Float64Array | Uint32Array | null = null;
  stampBase = 0;
  /** The pairs of characters that `joined` holds, as `pairsOf` gives them: a search skips a block without its own. */
  pairs: Uint32Array | null = null;
  /** The levels of its lines, and any they had before being read again: a filter skips a block without its own. */
  levels = 0;

  constructor(readonly first: number) {}

  get full(): boolean {
    return this.count === BLOCK;
  }

  add(text: string, timestamp: number | null): void {
    if (timestamp !== null) {
      this.stamps ??= new Float64Array(BLOCK).fill(NaN);
      this.stamps[this.count] = timestamp;
    }
    this.texts!.push(text);
    if (++this.count === BLOCK) this.seal();
  }

  seal(): void {
    const texts = this.texts;
    if (!texts) return;
    this.joined = texts.join("\n");
    // Short lines, as a flood writes, place a block's texts within 16 bits.
    const length = texts.length + 1;
    const starts = this.joined.length < 0xffff ? new Uint16Array(length) : new Uint32Array(length);
    let at = 0;
    for (let index = 0; index < texts.length; index++) {
      starts[index] = at;
      at += texts[index]!.length + 1;
    }
    starts[texts.length] = at;
    this.starts = starts;
    this.texts = null;
    this.pairs = pairsOf(this.joined, new Uint32Array(PAIR_BITS / 32));
    const stamps = this.stamps as Float64Array | null;
    if (!stamps) return;
    let [least, most, whole] = [Infinity, -Infinity, true];
    for (let index = 0; index < this.count; index++) {
      const stamp = stamps[index]!;
      if (Number.isNaN(stamp)) continue;
      [least, most] = [Math.min(least, stamp), Math.max(most, stamp)];
      whole &&= Number.isInteger(stamp);
    }
    if (whole && most - least < NO_TIME) {
      const compact = new Uint32Array(this.count);
      for (let index = 0; index < this.count; index++) {
        const stamp = stamps[index]!;
        compact[index] = Number.isNaN(stamp) ? NO_TIME : stamp - least;
      }
      [this.stamps, this.stampBase] = [compact, least];
    } else this.stamps = stamps.slice(0, this.count);
  }

  text(index: number): string {
    return this.texts ? this.texts[index]! : this.joined.slice(this.starts![index]!, this.starts![index + 1]! - 1);
  }

  timestamp(index: number): number | null {
    const stamps = this.stamps;
    if (!stamps) return null;
    const stamp = stamps[index]!;
    if (stamps instanceof Uint32Array) return stamp === NO_TIME ? null : this.stampBase + stamp;
    return Number.isNaN(stamp) ? null : stamp;
  }
}

/**
 * The messages of one view of a log, by id. Ids need not start at 0 nor follow on everywhere: a live log opened at its
 * end holds its last messages first and the ones before them later. A message once held keeps its text; only the level
 * carried into it from the messages before it may change, as those before it come to be read.
 */
export class LogStore {
  /** Sorted by their first ids. */
  private readonly blocks: Block[] = [];
  /** The index of the block that `blockAt` found last. */
  private lastAt = 0;
  /** The blocks still filling, by the id that each takes next. */
  private readonly filling = new Map<number, Block>();
  /** What is known of each message, by its id less `base`. */
  private known = new Uint32Array(0);
  private base = 0;

  /**
   * The bytes that the store holds, as near as the page can tell: a character of its texts for a byte, as the engine
   * holds plain text, and its arrays of numbers.
   */
  bytes(): number {
    let bytes = this.known.byteLength;
    for (const block of this.blocks) {
      bytes += block.texts ? block.texts.reduce((sum, text) => sum + text.length + 1, 0) : block.joined.length;
      bytes += (block.starts?.byteLength ?? 0) + (block.stamps?.byteLength ?? 0) + (block.pairs?.byteLength ?? 0);
    }
    return bytes;
  }

  /** Whether the message with `id` is held. */
  has(id: number): boolean {
    return (this.knownOf(id) & HELD) !== 0;
  }

  knownOf(id: number): number {
    return this.known[id - this.base] ?? 0;
  }

  /** What is known of each message, by its id less the number given with it, for a scan of many. */
  packed(): [Uint32Array, number] {
    return [this.known, this.base];
  }

  /** The ids of `ids`, from `from` to before `to`, of the messages with any of the levels `bits`, put in `into`. */
  withLevels(ids: Uint32Array, from: number, to: number, bits: number, into: Ids): void {
    const { known, base } = this;
    for (let index = from; index < to; index++) {
      const id = ids[index]!;
      if (known[id - base]! & bits) into.push(id);
    }
  }

  /**
   * Takes `messages` as those from `first` on, read after a message whose last line is at `before`; gives the level of
   * the last line. Messages already held are left as they are.
   */
  put(messages: readonly LogMessage[], first: number, before: LogLevel): LogLevel {
    let level = before;
    if (messages.length === 0) return level;
    this.reserve(first, first + messages.length);
    let block: Block | undefined;
    for (let index = 0; index < messages.length; index++) {
      const id = first + index;
      if (this.has(id)) {
        level = lastOf(this.knownOf(id));
        block = undefined;
        continue;
      }
      const message = messages[index]!;
      const { text, source } = message;
      block ??= this.blockFor(id);
      if (block.full) block = this.blockFor(id);
      block.add(text, shownTimestamp(message));
      const known = classify(text, level) + (source === "launcher" ? LAUNCHER : 0);
      this.known[id - this.base] = known;
      block.levels |= known & 15;
      level = lastOf(known);
    }
    if (block) this.filling.set(first + messages.length, block);
    return level;
  }

  /** Reads the message `id` again after a line at `before`; says whether the level of its last line changed. */
  relevel(id: number, before: LogLevel): boolean {
    const known = this.knownOf(id);
    if (beforeOf(known) === before) return false;
    const [block, index] = this.find(id);
    const read = classify(block.text(index), before) + (known & LAUNCHER);
    this.known[id - this.base] = read;
    block.levels |= read & 15;
    return lastOf(read) !== lastOf(known);
  }

  text(id: number): string {
    const [block, index] = this.find(id);
    return block.text(index);
  }

  entry(id: number): LogEntry {
    const [block, index] = this.find(id);
    return new Entry(id, block.text(index), block.timestamp(index), this.knownOf(id));
  }

  /**
   * A search for `needle` (lower-cased when it ignores case): each call looks through the held messages with ids from
   * `low` to before `high` and calls `found` with the id of each whose text holds it, in the order of their ids.
   */
  searcher(needle: string, ignoringCase: boolean): (low: number, high: number, found: (id: number) => void) => void {
    const find = finderOf(needle, ignoringCase);
    const wanted = pairsOf(needle, new Uint32Array(PAIR_BITS / 32));
    const words = [...wanted.keys()].filter((word) => wanted[word] !== 0);
    const holds = (pairs: Uint32Array) => words.every((word) => (pairs[word]! & wanted[word]!) === wanted[word]);
    return (low, high, found) => {
      const { blocks } = this;
      for (let at = this.blockAt(low); at < blocks.length && blocks[at]!.first < high; at++) {
        const block = blocks[at]!;
        const { first } = block;
        const [from, to] = [Math.max(low - first, 0), Math.min(high - first, block.count)];
        if (from >= to) continue;
        if (block.texts) {
          for (let index = from; index < to; index++) if (find(block.texts[index]!, 0) >= 0) found(first + index);
          continue;
        }
        if (!holds(block.pairs!)) continue;
        const { joined } = block;
        const starts = block.starts!;
        // One pass over the joined texts: each match is placed among the texts, and the search goes on after its text.
        const end = starts[to]!;
        let index = from;
        for (let place = find(joined, starts[from]!); place >= 0 && place < end;) {
          while (starts[index + 1]! <= place) index++;
          found(first + index);
          place = find(joined, starts[index + 1]!);
        }
      }
    };
  }

  /** Whether the block that holds the message `id` may hold messages with any of the levels `bits`. */
  blockMayHold(id: number, bits: number): boolean {
    return ((this.blocks[this.blockAt(id)]?.levels ?? 0) & bits) !== 0;
  }

  /** The first id of the block that holds the message `id`: a search goes through a block at once. */
  blockStart(id: number): number {
    return Math.min(this.blocks[this.blockAt(id)]?.first ?? id, id);
  }

  /** The index of the first block that holds an id of `id` or more. */
  private blockAt(id: number): number {
    const { blocks } = this;
    // Filters and searches go through the blocks one after another, so the block last asked for most often holds it.
    const last = blocks[this.lastAt];
    if (last && last.first <= id && id < last.first + last.count) return this.lastAt;
    let [low, high] = [0, blocks.length];
    while (low < high) {
      const middle = (low + high) >> 1;
      const block = blocks[middle]!;
      if (block.first + block.count <= id) low = middle + 1;
      else high = middle;
    }
    if (low < blocks.length) this.lastAt = low;
    return low;
  }

  private find(id: number): [Block, number] {
    const { blocks } = this;
    let [low, high] = [0, blocks.length - 1];
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (blocks[middle]!.first <= id) low = middle;
      else high = middle - 1;
    }
    const block = blocks[low];
    if (!block || id < block.first || id >= block.first + block.count) throw new RangeError(`No message ${id} is held`);
    return [block, id - block.first];
  }

  private blockFor(id: number): Block {
    const open = this.filling.get(id);
    this.filling.delete(id);
    if (open && !open.full) return open;
    const block = new Block(id);
    let at = this.blocks.length;
    while (at > 0 && this.blocks[at - 1]!.first > id) at--;
    this.blocks.splice(at, 0, block);
    return block;
  }

  private reserve(first: number, end: number): void {
    const { base, known } = this;
    if (first >= base && end - base <= known.length) return;
    const start = known.length === 0 ? first : Math.min(base, first);
    const grown = new Uint32Array(roomFor(Math.max(end, base + known.length) - start));
    if (known.length > 0) grown.set(known, base - start);
    [this.known, this.base] = [grown, start];
  }
}

/**
 * The length to give an array of numbers that is to hold `count` of them and then grow, as a growing log asks for
 * more many times: half again, but no more than a million spare, as each number spare is memory held for nothing. Nor
 * much less: each array outgrown is garbage that the engine keeps until it next collects its whole heap.
 */
export function roomFor(count: number): number {
  return count + Math.min(Math.max(256, Math.ceil(count / 2)), 1 << 20);
}

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * Where a needle is found in a text from a place on, or -1. A needle of ASCII letters in either case is looked for by
 * its longest run of other characters, which an exact search finds fastest, and compared around each place found; one
 * of letters alone by a pattern that ignores case.
 */
type Finder = (text: string, from: number) => number;

function finderOf(needle: string, ignoringCase: boolean): Finder {
  if (!ignoringCase) return (text, from) => text.indexOf(needle, from);
  let [anchor, offset] = ["", 0];
  for (const run of needle.matchAll(/[^A-Za-z]+/g))
    if (run[0].length > anchor.length) [anchor, offset] = [run[0], run.index];
  if (anchor === "") {
    const pattern = new RegExp(escaped(needle), "gi");
    return (text, from) => {
      pattern.lastIndex = from;
      return pattern.test(text) ? pattern.lastIndex - needle.length : -1;
    };
  }
  const codes = Array.from(needle, (character) => character.charCodeAt(0));
  const fits = (text: string, at: number) => {
    for (let index = 0; index < codes.length; index++) {
      let code = text.charCodeAt(at + index);
      if (code >= 65 && code <= 90) code |= 32;
      if (code !== codes[index]) return false;
    }
    return true;
  };
  return (text, from) => {
    for (let at = text.indexOf(anchor, from + offset); at >= 0; at = text.indexOf(anchor, at + 1))
      if (at - offset >= from && fits(text, at - offset)) return at - offset;
    return -1;
  };
}

/** An entry as a list hands it out, made for the moment from what its store holds. */
class Entry implements LogEntry {
  readonly source: LogMessage["source"];
  readonly lineCount: number;
  readonly levels: number;
  readonly levelBefore: LogLevel;
  readonly lastLevel: LogLevel;

  constructor(
    readonly id: number,
    readonly text: string,
    readonly timestamp: number | null,
    known: number,
  ) {
    this.source = known & LAUNCHER ? "launcher" : "game";
    this.lineCount = Math.floor(known / LINES);
    this.levels = known & 15;
    this.levelBefore = beforeOf(known);
    this.lastLevel = lastOf(known);
  }

  get lines(): readonly LogLine[] {
    return linesOf(this.text, this.timestamp, this.levelBefore);
  }
}

/**
 * The ids of a list's entries, rising. Lists that grow from one another share one of these, so that appending to a
 * long log costs what is appended: a list reads only its first `length` ids, which later appends leave as they are.
 */
export class Ids {
  constructor(
    public array: Uint32Array,
    public used: number,
  ) {}

  push(id: number): void {
    if (this.used === this.array.length) {
      const grown = new Uint32Array(roomFor(this.used + 1));
      grown.set(this.array);
      this.array = grown;
    }
    this.array[this.used++] = id;
  }
}

/** Entries in the order of the log: the ids of messages that `store` holds. */
export interface EntryList {
  readonly store: LogStore;
  readonly ids: Ids;
  readonly length: number;
}

export const emptyIds = () => new Ids(new Uint32Array(0), 0);

/** The list of the entries with `ids`, rising, which `store` holds. */
export function listOfIds(store: LogStore, ids: readonly number[]): EntryList {
  return { store, ids: new Ids(Uint32Array.from(ids), ids.length), length: ids.length };
}

/** An empty list whose entries are to be held in `store`. */
export function emptyList(store = new LogStore()): EntryList {
  return { store, ids: emptyIds(), length: 0 };
}

/** The list that holds nothing and has no store of its own: what is appended to it makes one. */
export const NO_ENTRIES: EntryList = emptyList();

/** The id of the entry at `index`. */
export function idAt(list: EntryList, index: number): number {
  return list.ids.array[index]!;
}

/** The entry at `index`, or undefined past the list's ends. */
export function entryIn(list: EntryList, index: number): LogEntry | undefined {
  return index >= 0 && index < list.length ? list.store.entry(idAt(list, index)) : undefined;
}

/** What the store knows of the entry at `index`: its source, lines and levels. */
export function knownAt(list: EntryList, index: number): number {
  return list.store.knownOf(idAt(list, index));
}

/** Whether a message is the launcher's, and its number of lines, from what `knownAt` gives. */
export const isLaunchers = (known: number) => (known & LAUNCHER) !== 0;
export const lineCountOf = (known: number) => Math.floor(known / LINES);

/** The entries of `list`, made as an array: for a few of them, as a test or a small log wants. */
export function entriesOf(list: EntryList): LogEntry[] {
  return Array.from({ length: list.length }, (_, index) => entryIn(list, index)!);
}

/** The store of a list, or a new one for a list that has none of its own yet. */
const storeFor = (list: EntryList) =>
  list === NO_ENTRIES || list.store === NO_ENTRIES.store ? new LogStore() : list.store;

/** The ids of `list` to append to: its own, unless another list has already grown them. */
export function extendable(list: EntryList): Ids {
  if (list.length > 0 && list.ids.used === list.length) return list.ids;
  return new Ids(list.ids.array.slice(0, list.length), list.length);
}

/** `list` followed by the ids from `first` to before `end`, which its store holds. */
function appendIds(list: EntryList, store: LogStore, first: number, end: number): EntryList {
  if (end <= first) return list;
  const ids = list.store === store ? extendable(list) : emptyIds();
  for (let id = first; id < end; id++) ids.push(id);
  return { store, ids, length: ids.used };
}

/**
 * `list` followed by the messages from `first` to before `end` that its store holds already, past those it lists. Their
 * levels carry on from the list's last entry when it comes just before them.
 */
export function appendHeld(list: EntryList, first: number, end: number): EntryList {
  const last = list.length > 0 ? idAt(list, list.length - 1) : -1;
  first = Math.max(first, last + 1);
  if (end <= first) return list;
  const { store } = list;
  if (last >= 0 && last === first - 1) {
    let level = lastOf(store.knownOf(last));
    for (let id = first; id < end && store.relevel(id, level); id++) level = lastOf(store.knownOf(id));
  }
  return appendIds(list, store, first, end);
}

/** The level of the last line of the message `id`, or "info" for one not held, as the level before the next. */
export function levelAfter(store: LogStore, id: number): LogLevel {
  return store.has(id) ? lastOf(store.knownOf(id)) : "info";
}

/**
 * `list` followed by `messages`, numbered from `first` on. Their levels carry on from the list's last entry when it
 * comes just before them.
 */
export function appendMessages(list: EntryList, messages: readonly LogMessage[], first: number): EntryList {
  const last = list.length > 0 ? idAt(list, list.length - 1) : -1;
  // What the list holds already, as a page read again after a restart of its reading may, is not appended twice.
  if (first <= last) [messages, first] = [messages.slice(last + 1 - first), last + 1];
  if (messages.length === 0) return list;
  const store = storeFor(list);
  const before = last === first - 1 && store.has(last) ? lastOf(store.knownOf(last)) : "info";
  store.put(messages, first, before);
  return appendIds(list, store, first, first + messages.length);
}

interface EntryCursor {
  nextId: number;
  /** The level of the line before the next one. */
  level: LogLevel;
}

export const FRESH_CURSOR: EntryCursor = { nextId: 0, level: "info" };

export function cursorAfter(list: EntryList): EntryCursor {
  if (list.length === 0) return FRESH_CURSOR;
  const last = idAt(list, list.length - 1);
  return { nextId: last + 1, level: lastOf(list.store.knownOf(last)) };
}

/** A list of `messages` of its own, continuing after `cursor`. */
export function buildEntries(messages: readonly LogMessage[], cursor: EntryCursor): EntryList {
  const store = new LogStore();
  store.put(messages, cursor.nextId, cursor.level);
  return appendIds(emptyList(store), store, cursor.nextId, cursor.nextId + messages.length);
}

/** Whether `list` is `earlier` with entries appended, or `earlier` itself. */
export function grewFrom(list: EntryList, earlier: EntryList): boolean {
  return earlier.length === 0 || (list.ids === earlier.ids && list.length >= earlier.length);
}

/** The index of the first entry whose id is `id` or more; the list's length when there is none. */
export function countBefore(list: EntryList, id: number): number {
  const ids = list.ids.array;
  let [low, high] = [0, list.length];
  while (low < high) {
    const middle = (low + high) >> 1;
    if (ids[middle]! < id) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The index of the entry with `id`, or -1. Ids rise along a list. */
export function indexOfId(list: EntryList, id: number): number {
  const index = countBefore(list, id);
  return index < list.length && idAt(list, index) === id ? index : -1;
}

/** The ids that a joined list has room for beyond those it holds. */
export const JOIN_ROOM = 64 * 1024;

/**
 * `list` with the messages from `first` to before `end` put in front of its entries from `first` on. The store holds
 * them already, read after the entries before them; the levels they carry into the entries after them are read again,
 * up to the first entry that they leave as it was.
 */
export function joinFront(list: EntryList, first: number, end: number): EntryList {
  if (end <= first) return list;
  const { store } = list;
  const at = countBefore(list, first);
  // Each join makes the list anew, so it leaves room only for what the log adds until the next one: half again of a
  // long log would be as much again of garbage each time.
  const ids = new Ids(new Uint32Array(list.length + end - first + JOIN_ROOM), 0);
  ids.array.set(list.ids.array.subarray(0, at));
  for (let id = first; id < end; id++) ids.array[at + id - first] = id;
  ids.array.set(list.ids.array.subarray(at, list.length), at + end - first);
  ids.used = list.length + end - first;
  let level = lastOf(store.knownOf(end - 1));
  for (let index = at + end - first; index < ids.used; index++) {
    const id = ids.array[index]!;
    if (!store.relevel(id, level)) break;
    level = lastOf(store.knownOf(id));
  }
  return { store, ids, length: ids.used };
}

function sameMessage(a: LogMessage, b: LogMessage): boolean {
  return a.text === b.text && shownTimestamp(a) === shownTimestamp(b) && a.source === b.source;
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

/**
 * The entries for a list of messages that replaces `held`, a short log such as a saved file: what repeats keeps its
 * entries' ids, and so its place.
 */
export function replaceEntries(held: EntryList, messages: readonly LogMessage[]): EntryList {
  const entries = entriesOf(held);
  const kept = overlap(entries, messages);
  const nextId = cursorAfter(held).nextId;
  if (kept === held.length && kept === messages.length) return held;
  const first = nextId - kept;
  const before = kept > 0 ? entries[entries.length - kept]!.levelBefore : "info";
  return buildEntries(messages, { nextId: first, level: before });
}
