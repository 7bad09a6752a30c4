/**
 * The live views last left in a window, kept so that opening the same log again goes on from where it stood, at once,
 * rather than reading the whole log again. A long log is hundreds of megabytes in the page, so the views kept share
 * one budget: the views most lately left are kept while together they hold no more than it, and a view that holds
 * more than the whole budget is not kept at all.
 */
import type { EntryList } from "./logEntries";

/** The bytes that the kept views may hold together, their lists of ids with them. */
export const KEPT_BYTES = 384 * 1024 * 1024;

/** The bytes that a view's entries hold: its store, and the ids of its list. */
export function bytesOf(entries: EntryList): number {
  return entries.store.bytes() + entries.ids.array.byteLength;
}

/**
 * Keeps `view` as the one most lately left of instance `id` in `kept`, whose order is the order in which its views were
 * left, and lets go of the views left longest ago beyond the budget. A view that holds more than the budget alone is
 * let go of, and the others stay.
 */
export function keepLeft<View extends { entries: EntryList }>(
  kept: Map<string, View>,
  id: string,
  view: View,
  budget = KEPT_BYTES,
): void {
  kept.delete(id);
  // Kept, it would push out every other view and then itself.
  if (bytesOf(view.entries) > budget) return;
  kept.set(id, view);
  const sizes = new Map([...kept].map(([other, { entries }]) => [other, bytesOf(entries)]));
  let held = [...sizes.values()].reduce((sum, size) => sum + size, 0);
  for (const [other, size] of sizes) {
    if (held <= budget) break;
    kept.delete(other);
    held -= size;
  }
}
