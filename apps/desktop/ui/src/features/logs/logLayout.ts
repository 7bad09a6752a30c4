/**
 * Where each entry of a log sits. Only the entries near the viewport are built, so the rest are placed by an estimate
 * that gives way to the measured height once an entry has been on screen.
 *
 * The layout is kept from one list to the next: entries that a growing log appends are placed after the last one, and
 * a measurement moves only the entries below it, so that a long log costs what changed rather than its length.
 */
import {
  grewFrom,
  idAt,
  indexOfId,
  isLaunchers,
  knownAt,
  lineCountOf,
  NO_ENTRIES,
  roomFor,
  type EntryList,
} from "./logEntries";

const LINE_HEIGHT = 21.6;
const GROUP_LABEL_HEIGHT = 40;
/** The space around the entries, on every side. */
export const PADDING = 12;
const BUILT_ABOVE = 8;
const BUILT_BELOW = 9;
/** Smaller changes are rounding, and would make the layout chase itself. */
const MEASURE_SLACK = 0.25;

export interface LogLayout {
  /** The number of entries laid out. */
  readonly count: number;
  readonly contentHeight: number;
  /** The top of the entry at `index` in the entries' own space, and at `count` the bottom of the entries. */
  top(index: number): number;
  /** The index of the entry that holds the point `y` of the entries' own space. */
  entryAt(y: number): number;
}

/** Group labels open the live log's runs of one source; saved logs have none. */
export function startsGroup(entries: EntryList, index: number): boolean {
  return index === 0 || isLaunchers(knownAt(entries, index)) !== isLaunchers(knownAt(entries, index - 1));
}

/**
 * Entries are placed a run of this many at a time: a layout holds the top of each run, and an entry's own top is
 * summed from its run's when it is asked for, as only the few entries on screen are. A long log's layout so holds a
 * number for every run rather than for every entry.
 */
const RUN = 64;

/** The estimated height of an entry from what the store knows of it, below a label when it starts a group. */
const estimateOf = (known: number, label: boolean) =>
  lineCountOf(known) * LINE_HEIGHT + (label ? GROUP_LABEL_HEIGHT : 0);

/** Where the entries of one list sit, as a layouter last laid them out. */
class Placement implements LogLayout {
  constructor(
    private readonly entries: EntryList,
    private readonly grouped: boolean,
    /** The top of each run, and after the last one the bottom of the entries. */
    private readonly tops: Float64Array,
    private readonly measured: ReadonlyMap<number, number>,
    readonly contentHeight: number,
  ) {}

  get count(): number {
    return this.entries.length;
  }

  top(index: number): number {
    const { length } = this.entries;
    if (index >= length) return this.tops[Math.ceil(length / RUN)]!;
    const run = Math.floor(index / RUN);
    let top = this.tops[run]!;
    this.walk(run * RUN, index, (height) => void (top += height));
    return top;
  }

  entryAt(y: number): number {
    const { length } = this.entries;
    if (length === 0) return 0;
    const { tops } = this;
    let [low, high] = [0, Math.ceil(length / RUN) - 1];
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (tops[middle]! <= y) low = middle;
      else high = middle - 1;
    }
    let [index, top] = [low * RUN, tops[low]!];
    const end = Math.min(length, index + RUN);
    this.walk(index, end - 1, (height) => {
      if (top + height > y) return false;
      top += height;
      index++;
      return true;
    });
    return index;
  }

  /** Calls `next` with the height of each entry from `from` to before `to`, until it answers false. */
  private walk(from: number, to: number, next: (height: number) => boolean | void): void {
    const { entries, grouped, measured } = this;
    const [known, base] = entries.store.packed();
    const ids = entries.ids.array;
    let before = from > 0 ? isLaunchers(known[ids[from - 1]! - base]!) : null;
    for (let index = from; index < to; index++) {
      const id = ids[index]!;
      const packed = known[id - base]!;
      const launchers = isLaunchers(packed);
      const height = measured.get(id) ?? estimateOf(packed, grouped && launchers !== before);
      before = launchers;
      if (next(height) === false) return;
    }
  }
}

export class LogLayouter {
  private entries = NO_ENTRIES;
  private grouped = false;
  /**
   * The top of each run of entries and after the last one the bottom of them all. Heights are not held: an entry's
   * height is its measured one or else its estimate, which the store's number for it gives at once.
   */
  private tops = new Float64Array(1);
  /** The entries after this index wait to be placed again. */
  private staleFrom = 0;
  /**
   * Heights by entry id, kept across lists, since a filter shows the same entries again. A measurement makes a new map,
   * so that a layout handed out places its entries as it did until the next one is.
   */
  private measured = new Map<number, number>();
  /**
   * The list last asked about and what it holds of the entries laid out then, and how they were grouped: choosing a
   * layouter asks of each, and the one chosen is asked again as it lays the list out. The same list laid out again
   * grouped the other way is the same entries laid out otherwise.
   */
  private asked: {
    entries: EntryList;
    grouped: boolean;
    of: EntryList;
    ofGrouped: boolean;
    held: { at: number; count: number } | null;
  } | null = null;

  /** The number of entries last laid out. */
  get length(): number {
    return this.entries.length;
  }

  /**
   * How many of the entries last laid out `entries` holds in a row, or -1 when it does not hold them all so: a growing
   * log appends entries after them, and the start of a log read behind its end puts entries in front of them.
   */
  reuses(entries: EntryList, grouped: boolean): number {
    return this.held(entries, grouped)?.count ?? -1;
  }

  private held(entries: EntryList, grouped: boolean): { at: number; count: number } | null {
    const asked = this.asked;
    const of = this.entries;
    if (asked?.entries === entries && asked.grouped === grouped && asked.of === of && asked.ofGrouped === this.grouped)
      return asked.held;
    const held = this.heldAnew(entries, grouped);
    this.asked = { entries, grouped, of, ofGrouped: this.grouped, held };
    return held;
  }

  private heldAnew(entries: EntryList, grouped: boolean): { at: number; count: number } | null {
    if (grouped !== this.grouped) return null;
    const { length } = this.entries;
    if (grewFrom(entries, this.entries)) return { at: 0, count: length };
    const at = indexOfId(entries, idAt(this.entries, 0));
    if (at < 0 || at + length > entries.length) return null;
    const [held, given] = [this.entries.ids.array, entries.ids.array];
    // Ids rise, so a list that holds others among these has their last further on: most lists that do not hold these
    // in a row, as one that the layouter in front lays out each frame, are told so at once rather than after a scan.
    if (given[at + length - 1] !== held[length - 1]) return null;
    for (let index = 0; index < length; index++) if (given[at + index] !== held[index]) return null;
    return { at, count: length };
  }

  private estimate(entries: EntryList, index: number, grouped: boolean): number {
    return estimateOf(knownAt(entries, index), grouped && startsGroup(entries, index));
  }

  /**
   * The measured heights of the entries from `from` on, as pairs of index and height by rising index, or null when
   * the run is short enough for each of its entries to be looked up.
   */
  private measuredFrom(entries: EntryList, from: number): number[] | null {
    if (entries.length - from <= this.measured.size * 4) return null;
    const found: [number, number][] = [];
    for (const [id, height] of this.measured) {
      const index = indexOfId(entries, id);
      if (index >= from) found.push([index, height]);
    }
    return found.sort(([a], [b]) => a - b).flat();
  }

  /**
   * Places the runs of entries from the one that holds `from` on. Few entries of a long log have been measured, so for
   * a long stretch the measured heights are taken in order beside the estimates, which are read from the store's
   * numbers.
   */
  private sum(entries: EntryList, from: number, grouped: boolean): number {
    const [known, base] = entries.store.packed();
    const { tops, measured } = this;
    const ids = entries.ids.array;
    const { length } = entries;
    const start = from - (from % RUN);
    const marks = this.measuredFrom(entries, start);
    // The index of the next measured entry, read before it is reached rather than past the marks' end.
    let [mark, marked] = [0, marks?.[0] ?? -1];
    let before = start > 0 ? isLaunchers(known[ids[start - 1]! - base]!) : null;
    let top = tops[start / RUN]!;
    for (let run = start / RUN, index = start; index < length; run++) {
      tops[run] = top;
      for (const end = Math.min(length, index + RUN); index < end; index++) {
        const id = ids[index]!;
        const packed = known[id - base]!;
        const launchers = isLaunchers(packed);
        let height = estimateOf(packed, grouped && launchers !== before);
        before = launchers;
        if (!marks) height = measured.get(id) ?? height;
        else if (index === marked) {
          [height, mark] = [marks[mark + 1]!, mark + 2];
          marked = mark < marks.length ? marks[mark]! : -1;
        }
        top += height;
      }
    }
    tops[Math.ceil(length / RUN)] = top;
    return top;
  }

  /** The layout of `entries`, carried on from the last one for the entries of it that they hold. */
  layout(entries: EntryList, grouped: boolean): LogLayout {
    const held = this.held(entries, grouped) ?? { at: 0, count: 0 };
    this.reserve(entries.length);
    // Entries put in front move all those after them, and the first of them may start a group no longer, or now.
    const stale = held.at > 0 ? 0 : Math.min(this.staleFrom, held.count);
    this.entries = entries;
    this.grouped = grouped;
    const top = this.sum(entries, stale, grouped);
    this.staleFrom = entries.length;
    return new Placement(entries, grouped, this.tops, this.measured, top + 2 * PADDING);
  }

  /** Takes the heights of built entries by id; says whether any of the laid out entries changed by more than rounding. */
  measure(heights: ReadonlyMap<number, number>): boolean {
    let [moved, copied] = [false, false];
    for (const [id, height] of heights) {
      const index = indexOfId(this.entries, id);
      const held = this.measured.get(id) ?? (index >= 0 ? this.estimate(this.entries, index, this.grouped) : undefined);
      if (held !== undefined && Math.abs(held - height) <= MEASURE_SLACK) continue;
      if (!copied) [this.measured, copied] = [new Map(this.measured), true];
      this.measured.set(id, height);
      if (index < 0) continue;
      this.staleFrom = Math.min(this.staleFrom, index);
      moved = true;
    }
    return moved;
  }

  /**
   * Drops every measured height, as lines wrap anew at another width. The entries measured go back to their estimates,
   * and the rest of the layout stands: a filter that takes the scroll bar away and gives it back changes the width
   * twice, and a long log is not laid out anew for it.
   */
  forget(): void {
    for (const id of this.measured.keys()) {
      const index = indexOfId(this.entries, id);
      if (index >= 0) this.staleFrom = Math.min(this.staleFrom, index);
    }
    this.measured = new Map();
  }

  private reserve(count: number): void {
    const runs = Math.ceil(count / RUN) + 1;
    if (runs <= this.tops.length) return;
    const tops = new Float64Array(roomFor(runs));
    tops.set(this.tops);
    this.tops = tops;
  }
}

/**
 * The layout of `entries` from whichever of `layouters` carries the most of it on, brought to the front; when none
 * does, the one that holds the fewest entries lays it out, as it is the cheapest to lay out again. With two, the whole
 * log's layout waits behind whatever parts filters and searches show, and turning them off finds it as it was left.
 */
export function layoutWith(layouters: LogLayouter[], entries: EntryList, grouped: boolean): LogLayout {
  const carried = (at: number) => layouters[at]!.reuses(entries, grouped);
  let index = 0;
  for (let at = 1; at < layouters.length; at++) if (carried(at) > carried(index)) index = at;
  if (carried(index) < 0)
    for (let at = 1; at < layouters.length; at++) if (layouters[at]!.length < layouters[index]!.length) index = at;
  layouters.unshift(...layouters.splice(index, 1));
  return layouters[0]!.layout(entries, grouped);
}

/** The entries to build for a viewport, as a range of indices with the end left out. */
export function builtRange(layout: LogLayout, scrollTop: number, viewportHeight: number): [number, number] {
  const { count } = layout;
  if (count === 0) return [0, 0];
  const first = layout.entryAt(scrollTop - PADDING);
  const last = layout.entryAt(scrollTop + viewportHeight - PADDING);
  return [Math.max(0, first - BUILT_ABOVE), Math.min(count, last + BUILT_BELOW + 1)];
}

/**
 * The tallest scroll range the region is given. The engine lays out nothing taller than 33,554,432 px, and a log of a
 * few million lines is taller than that, so beyond this height the region scrolls a range of this height.
 */
export const SCROLL_LIMIT = 16_000_000;

/**
 * Where the region's scroll range meets the entries' own space. While the entries fit the range the two are one;
 * beyond it, the scroll position stands for a place in the entries by a shift. A scroll by a few screenfuls, as the
 * wheel and the keys make, moves the entries by as much as the scroll; a longer one, as a drag of the scroll bar
 * makes, goes to the same share of the entries as of the range. Either end of the range is that end of the entries.
 */
export class ScrollMap {
  /** The entries' space is the scroll range's moved down by this. */
  shift = 0;

  /** The height of the scroll range for entries `contentHeight` tall. */
  static range(contentHeight: number): number {
    return Math.min(contentHeight, SCROLL_LIMIT);
  }

  /** The place in the entries' space that a scroll from `from` to `scrollTop` reaches. */
  heard(scrollTop: number, from: number, contentHeight: number, viewportHeight: number): number {
    const room = Math.max(0, ScrollMap.range(contentHeight) - viewportHeight);
    const contentRoom = Math.max(0, contentHeight - viewportHeight);
    let y: number;
    if (contentRoom <= room) y = scrollTop;
    else if (scrollTop <= 0) y = 0;
    else if (scrollTop >= room) y = contentRoom;
    else if (Math.abs(scrollTop - from) <= 3 * viewportHeight) y = scrollTop + this.shift;
    else y = (scrollTop / room) * contentRoom;
    y = Math.min(Math.max(y, 0), contentRoom);
    this.shift = y - scrollTop;
    return y;
  }

  /**
   * The scroll position that shows the place `y` of the entries' space. It keeps the shift while that leaves room to
   * scroll on either side, and otherwise takes the share of the range that `y` has of the entries.
   */
  place(y: number, contentHeight: number, viewportHeight: number): number {
    const room = Math.max(0, ScrollMap.range(contentHeight) - viewportHeight);
    const contentRoom = Math.max(0, contentHeight - viewportHeight);
    y = Math.min(Math.max(y, 0), contentRoom);
    let scrollTop = y - this.shift;
    if (contentRoom <= room) scrollTop = y;
    else if (y >= contentRoom) scrollTop = room;
    else if (scrollTop <= viewportHeight || scrollTop >= room - viewportHeight)
      scrollTop = y <= 0 ? 0 : Math.min(Math.max((y / contentRoom) * room, viewportHeight), room - viewportHeight);
    this.shift = y - scrollTop;
    return scrollTop;
  }
}
