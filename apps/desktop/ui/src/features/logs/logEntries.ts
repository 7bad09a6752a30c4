/**
 * What the logs viewer makes of the game's output: one entry per message, each line with its clock time and level.
 * Logs run to hundreds of thousands of lines, so an entry is built once and then only filtered and laid out.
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
  id: number;
  lines: LogLine[];
}

const CLOCK_PREFIX = /^\[(\d{2}:\d{2}:\d{2})(?:[.,]\d+)?\][ \t]*/;
const BRACKET_RUN = /^(?:[ \t]*\[[^\]]*\])+/;
const LEVEL_WORD = /[[/ \t](FATAL|ERROR|SEVERE|WARNING|WARN|INFO|DEBUG|TRACE)[ \t]*\]/i;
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

/** A stack trace's continuation lines carry no level of their own, so they keep the one before them. */
export function levelOf(line: string, previous: LogLevel): LogLevel {
  const word = BRACKET_RUN.exec(line)?.[0].match(LEVEL_WORD)?.[1];
  if (word) return LEVEL_OF_WORD[word.toUpperCase()] ?? "info";
  if (line.trim() === "" || CONTINUATION.test(line)) return previous;
  return THROWABLE.test(line) ? "error" : "info";
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

function clockTime(timestamp: number | null): string | null {
  if (timestamp === null) return null;
  const date = new Date(timestamp);
  if (Number.isNaN(date.getTime())) return null;
  return [date.getHours(), date.getMinutes(), date.getSeconds()].map(twoDigits).join(":");
}

interface EntryCursor {
  nextId: number;
  /** The level of the line before the next one. */
  level: LogLevel;
}

export const FRESH_CURSOR: EntryCursor = { nextId: 0, level: "info" };

export function cursorAfter(entries: readonly LogEntry[]): EntryCursor {
  const last = entries.at(-1);
  if (!last) return FRESH_CURSOR;
  return { nextId: last.id + 1, level: last.lines.at(-1)?.level ?? "info" };
}

/** Builds the entries of `messages`, continuing after `cursor`. */
export function buildEntries(messages: readonly LogMessage[], cursor: EntryCursor): LogEntry[] {
  let { nextId, level } = cursor;
  return messages.map((message) => {
    let time = clockTime(message.timestamp);
    const lines = message.text
      .replace(/\r\n?/g, "\n")
      .split("\n")
      .map((raw): LogLine => {
        const prefix = CLOCK_PREFIX.exec(raw);
        if (prefix) time = prefix[1] ?? time;
        const text = prefix ? raw.slice(prefix[0].length) : raw;
        level = levelOf(text, level);
        return { text, time, level };
      });
    return { ...message, id: nextId++, lines };
  });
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
export function replaceEntries(held: readonly LogEntry[], messages: readonly LogMessage[]): LogEntry[] {
  const kept = held.slice(held.length - overlap(held, messages));
  const fresh = buildEntries(messages.slice(kept.length), { ...cursorAfter(kept), nextId: cursorAfter(held).nextId });
  return kept.length === held.length && fresh.length === 0 ? (held as LogEntry[]) : [...kept, ...fresh];
}

interface LogFilter {
  search: string;
  levels: ReadonlySet<ChosenLevel>;
}

export function filterEntries(entries: readonly LogEntry[], { search, levels }: LogFilter): readonly LogEntry[] {
  const needle = search.trim().toLowerCase();
  if (needle === "" && levels.size === 0) return entries;
  return entries.filter(
    (entry) =>
      (levels.size === 0 || entry.lines.some(({ level }) => levels.has(level as ChosenLevel))) &&
      (needle === "" || entry.text.toLowerCase().includes(needle)),
  );
}
