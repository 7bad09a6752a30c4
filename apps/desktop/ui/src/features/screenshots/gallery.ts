// The gallery's order and groups, worked out from the listing alone so that the screen only shows them.
// Dates are read on the player's local calendar; a file name that only looks like a date falls back to the file's time.
import type { ScreenshotEntry } from "../../bridge";
import { DAY } from "../../lib/time";

export interface Shot extends ScreenshotEntry {
  /** "<instanceId>/<key>": the value of the address's `shot`. */
  id: string;
  /** Milliseconds since the epoch: from the name when it carries the game's timestamp, else the file's time. */
  captured: number;
  timestampName: boolean;
  day: string;
  dayLabel: string;
  time: string;
  title: string;
  searchText: string;
}

export const SORTS = [
  { value: "newest", label: "Newest first" },
  { value: "oldest", label: "Oldest first" },
  { value: "name", label: "Name (A–Z)" },
  { value: "name-desc", label: "Name (Z–A)" },
] as const;

export const GROUPINGS = [
  { value: "none", label: "Ungrouped" },
  { value: "instance", label: "By instance" },
  { value: "date", label: "By date" },
] as const;

export type Sort = (typeof SORTS)[number]["value"];
export type Grouping = (typeof GROUPINGS)[number]["value"];

interface ShotGroup {
  key: string;
  /** Absent for the one group of an ungrouped gallery. */
  label?: string;
  shots: Shot[];
}

const GAME_NAME = /^(\d{4})-(\d{2})-(\d{2})_(\d{2})\.(\d{2})\.(\d{2})(?:_\d+)?\.[^.]+$/;

let formats: {
  long: Intl.DateTimeFormat;
  short: Intl.DateTimeFormat;
  time: Intl.DateTimeFormat;
  weekday: Intl.DateTimeFormat;
};
function dateFormats() {
  return (formats ??= {
    long: new Intl.DateTimeFormat(undefined, { dateStyle: "long" }),
    short: new Intl.DateTimeFormat(undefined, { dateStyle: "short" }),
    time: new Intl.DateTimeFormat(undefined, { timeStyle: "short" }),
    weekday: new Intl.DateTimeFormat(undefined, { weekday: "long" }),
  });
}

let collator: Intl.Collator | undefined;
function compareNames(a: string, b: string): number {
  return (collator ??= new Intl.Collator(undefined, { numeric: true, sensitivity: "base" })).compare(a, b);
}

/** The local time that the game wrote into the name, or undefined when the name holds no real moment. */
export function timeInName(filename: string): number | undefined {
  const match = GAME_NAME.exec(filename);
  if (!match) return undefined;
  const [year, month, day, hours, minutes, seconds] = match.slice(1).map(Number) as [
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  const date = new Date(year, month - 1, day, hours, minutes, seconds);
  // The constructor rolls 13-45 over into another year; only a moment that reads back the same is one.
  const same =
    date.getFullYear() === year &&
    date.getMonth() === month - 1 &&
    date.getDate() === day &&
    date.getHours() === hours &&
    date.getMinutes() === minutes &&
    date.getSeconds() === seconds;
  return same ? date.getTime() : undefined;
}

function calendarDay(time: number): number {
  const date = new Date(time);
  return Math.round(Date.UTC(date.getFullYear(), date.getMonth(), date.getDate()) / DAY);
}

export function dayLabel(time: number, now: number): string {
  const daysAgo = calendarDay(now) - calendarDay(time);
  if (daysAgo === 0) return "Today";
  if (daysAgo === 1) return "Yesterday";
  if (daysAgo >= 2 && daysAgo <= 6) return dateFormats().weekday.format(time);
  return dateFormats().long.format(time);
}

export function describeShot(entry: ScreenshotEntry, now: number): Shot {
  const named = timeInName(entry.filename);
  const captured = named ?? entry.modified;
  const { long, short, time: timeFormat } = dateFormats();
  const day = long.format(captured);
  const label = dayLabel(captured, now);
  const time = timeFormat.format(captured);
  const title = named === undefined ? entry.filename.replace(/\.[^.]*$/, "") || entry.filename : day;
  return {
    ...entry,
    id: `${entry.instanceId}/${entry.key}`,
    captured,
    timestampName: named !== undefined,
    day,
    dayLabel: label,
    time,
    title,
    searchText: [entry.filename, entry.instanceName, day, label, time, short.format(captured)].join(" ").toLowerCase(),
  };
}

/** The shots of a listing, described on one calendar day. */
export interface DescribedShots {
  day: number;
  shots: Shot[];
}

function sameEntry(shot: Shot, entry: ScreenshotEntry): boolean {
  return (
    shot.instanceId === entry.instanceId &&
    shot.key === entry.key &&
    shot.instanceName === entry.instanceName &&
    shot.filename === entry.filename &&
    shot.modified === entry.modified &&
    shot.size === entry.size
  );
}

/**
 * Describes a listing, keeping each shot of `held` whose file is unchanged, so that its tile need not draw again. On
 * another day every label may read differently, and all shots are described anew.
 */
export function describeShots(entries: ScreenshotEntry[], now: number, held?: DescribedShots): DescribedShots {
  const day = calendarDay(now);
  const known = held?.day === day ? new Map(held.shots.map((shot) => [shot.id, shot])) : undefined;
  let kept = 0;
  const shots = entries.map((entry) => {
    const shot = known?.get(`${entry.instanceId}/${entry.key}`);
    if (shot && sameEntry(shot, entry)) {
      if (held?.shots[kept] === shot) kept += 1;
      return shot;
    }
    return describeShot(entry, now);
  });
  return held && kept === held.shots.length && kept === shots.length ? held : { day, shots };
}

function matchesSearch(shot: Shot, search: string): boolean {
  const words = search.trim().toLowerCase().split(/\s+/).filter(Boolean);
  return words.every((word) => shot.searchText.includes(word));
}

function compareShots(sort: Sort): (a: Shot, b: Shot) => number {
  const byName = (a: Shot, b: Shot) => compareNames(a.filename, b.filename);
  const ties = (a: Shot, b: Shot) => byName(a, b) || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);
  switch (sort) {
    case "name":
      return ties;
    case "name-desc":
      return (a, b) => ties(b, a);
    case "oldest":
      return (a, b) => a.captured - b.captured || ties(a, b);
    case "newest":
      return (a, b) => b.captured - a.captured || ties(a, b);
  }
}

/** The visible shots in the order they are shown, group after group. */
export function arrangeShots(shots: Shot[], search: string, sort: Sort, grouping: Grouping): ShotGroup[] {
  const visible = shots.filter((shot) => matchesSearch(shot, search)).sort(compareShots(sort));
  if (grouping === "none") return visible.length === 0 ? [] : [{ key: "all", shots: visible }];

  const groups = new Map<string, ShotGroup>();
  for (const shot of visible) {
    const [key, label] = grouping === "instance" ? [shot.instanceId, shot.instanceName] : [shot.day, shot.dayLabel];
    const group = groups.get(key) ?? { key, label, shots: [] };
    group.shots.push(shot);
    groups.set(key, group);
  }
  const list = [...groups.values()];
  if (grouping === "date") {
    const direction = sort === "oldest" ? 1 : -1;
    const first = (group: ShotGroup) => group.shots[0]?.captured ?? 0;
    return list.sort((a, b) => direction * (first(a) - first(b)));
  }
  return list.sort(
    (a, b) => compareNames(a.label ?? "", b.label ?? "") || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0),
  );
}

const FILMSTRIP_LENGTH = 5;

/** The shots beside the open one, which stays in the middle until an end is reached. */
export function filmstrip(order: Shot[], position: number): Shot[] {
  const start = Math.max(0, Math.min(position - 2, order.length - FILMSTRIP_LENGTH));
  return order.slice(start, start + FILMSTRIP_LENGTH);
}

/** Where the viewer goes when the open shot is deleted: the next shot, else the previous, else nowhere. */
export function neighbourAfterDeletion(order: Shot[], deleted: string): Shot | undefined {
  const position = order.findIndex(({ id }) => id === deleted);
  if (position < 0) return undefined;
  return order[position + 1] ?? order[position - 1];
}

/** Rows of the grid built beyond each edge of the viewport, so that a fast scroll or a tab finds its tiles there. */
const ROWS_BEYOND = 2;

/** The tiles of a grid to build, as indices with the end left out. `top` is the viewport's top in the grid's space. */
export function tilesInView(
  count: number,
  columns: number,
  rowHeight: number,
  top: number,
  height: number,
): [number, number] {
  if (count === 0 || columns < 1 || rowHeight <= 0) return [0, 0];
  const rows = Math.ceil(count / columns);
  const first = Math.max(0, Math.floor(top / rowHeight) - ROWS_BEYOND);
  const last = Math.min(rows, Math.ceil((top + height) / rowHeight) + ROWS_BEYOND);
  return first >= last ? [0, 0] : [first * columns, Math.min(count, last * columns)];
}
