/**
 * Where each entry of a log sits. Only the entries near the viewport are built, so the rest are placed by an estimate
 * that gives way to the measured height once an entry has been on screen.
 */
import type { LogEntry } from "./logEntries";

const LINE_HEIGHT = 21.6;
const GROUP_LABEL_HEIGHT = 40;
/** The space around the entries, on every side. */
export const PADDING = 12;
const BUILT_ABOVE = 8;
const BUILT_BELOW = 9;

interface LogLayout {
  /** The top of each entry, and after the last one the bottom of the entries. */
  offsets: Float64Array;
  contentHeight: number;
}

export function layoutEntries(
  entries: readonly LogEntry[],
  startsGroup: (index: number) => boolean,
  measured: ReadonlyMap<number, number>,
): LogLayout {
  const offsets = new Float64Array(entries.length + 1);
  let top = 0;
  entries.forEach((entry, index) => {
    offsets[index] = top;
    top += measured.get(entry.id) ?? entry.lines.length * LINE_HEIGHT + (startsGroup(index) ? GROUP_LABEL_HEIGHT : 0);
  });
  offsets[entries.length] = top;
  return { offsets, contentHeight: top + 2 * PADDING };
}

/** The index of the entry that holds the point `y` of the entries' own space. */
export function entryAt({ offsets }: LogLayout, y: number): number {
  let [low, high] = [0, offsets.length - 2];
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle]! <= y) low = middle;
    else high = middle - 1;
  }
  return Math.max(low, 0);
}

/** The entries to build for a viewport, as a range of indices with the end left out. */
export function builtRange(layout: LogLayout, scrollTop: number, viewportHeight: number): [number, number] {
  const count = layout.offsets.length - 1;
  if (count === 0) return [0, 0];
  const first = entryAt(layout, scrollTop - PADDING);
  const last = entryAt(layout, scrollTop + viewportHeight - PADDING);
  return [Math.max(0, first - BUILT_ABOVE), Math.min(count, last + BUILT_BELOW + 1)];
}
