/**
 * The filters of a log: its levels and a search of its texts. A long log is looked through from its end back, a block
 * of its store at a time, so that the end of the result, which the view shows first, comes at once.
 */
import {
  countBefore,
  emptyIds,
  emptyList,
  extendable,
  grewFrom,
  Ids,
  JOIN_ROOM,
  levelBits,
  type ChosenLevel,
  type EntryList,
  type LogStore,
} from "./logEntries";

/** Searches of plain ASCII ignore case by a pattern; any other needle is looked for in lower-cased texts. */
function plainNeedle(needle: string): boolean {
  return /^[\x20-\x7e]*$/.test(needle);
}

export interface LogFilter {
  search: string;
  levels: ReadonlySet<ChosenLevel>;
}

/**
 * A filter's result over a list, from which the result over a longer list of the same log is carried on. A long list
 * is looked through from its end back to its start a step at a time, so that the end of the result, which the view
 * shows first, comes at once: until then the result holds what the steps so far have found.
 */
export interface FilteredEntries {
  entries: EntryList;
  /** What the filter lets through among the entries from `pending` on, less `unjoined`: all of it once `pending` is 0. */
  shown: EntryList;
  /** The entries before this index are still to be looked through. */
  pending: number;
  /** What the steps have found before `shown` and not yet joined to it: a run of rising ids a step, the last first. */
  unjoined: Uint32Array[];
}

type Matcher = (ids: Uint32Array, from: number, to: number, into: Ids) => void;

/** What puts in `into` the ids of a list's entries from `from` to before `to` that the filter lets through. */
function matcherOf(store: LogStore, { search, levels }: LogFilter): Matcher | null {
  const needle = search.trim().toLowerCase();
  if (needle === "" && levels.size === 0) return null;
  const bits = levels.size === 0 ? 15 : levelBits(levels);
  // A run within one block of the store that has no line of the levels holds nothing to find.
  const skips = (ids: Uint32Array, from: number, to: number) => {
    const [first, last] = [ids[from]!, ids[to - 1]!];
    return bits !== 15 && store.blockStart(first) === store.blockStart(last) && !store.blockMayHold(first, bits);
  };
  if (needle === "")
    return (ids, from, to, into) => {
      if (!skips(ids, from, to)) store.withLevels(ids, from, to, bits, into);
    };
  // Letters in either case, when there are any to ignore the case of.
  const folded = needle !== needle.toUpperCase();
  if (!plainNeedle(needle))
    return (ids, from, to, into) => {
      if (skips(ids, from, to)) return;
      for (let index = from; index < to; index++) {
        const id = ids[index]!;
        if (store.knownOf(id) & bits && store.text(id).toLowerCase().includes(needle)) into.push(id);
      }
    };
  // One pass over the joined texts of the blocks finds the matches, which are then taken where the list holds them
  // and the levels let them through. A list without gaps holds every id between its ends.
  const searchIn = store.searcher(needle, folded);
  return (ids, from, to, into) => {
    if (skips(ids, from, to)) return;
    const [low, high] = [ids[from]!, ids[to - 1]! + 1];
    if (high - low === to - from) {
      searchIn(low, high, (id) => store.knownOf(id) & bits && into.push(id));
      return;
    }
    let index = from;
    searchIn(low, high, (id) => {
      while (ids[index]! < id) index++;
      if (ids[index] === id && store.knownOf(id) & bits) into.push(id);
    });
  };
}

/**
 * The filter's result over `entries`, looked through from the end back until `deadline` (as `performance.now()` reads
 * it) has passed. Given the same filter's result over a list that `entries` grew from, the appended entries are looked
 * at, whatever the deadline, and the earlier result's steps go on from where they were.
 */
export function filterFrom(
  entries: EntryList,
  filter: LogFilter,
  earlier?: FilteredEntries,
  deadline = Infinity,
): FilteredEntries {
  const match = matcherOf(entries.store, filter);
  if (!match) return { entries, shown: entries, pending: 0, unjoined: [] };
  const carried = earlier && carriesOn(entries, earlier) ? earlier : undefined;
  if (!carried)
    return stepBack(
      { entries, shown: emptyList(entries.store), pending: entries.length, unjoined: [] },
      match,
      deadline,
    );
  const shown = extendable(carried.shown);
  const from = carried.entries.length;
  if (entries.length > from) match(entries.ids.array, from, entries.length, shown);
  const grown = { ...carried, entries, shown: { store: entries.store, ids: shown, length: shown.used } };
  return stepBack(grown, match, deadline);
}

/**
 * Whether a filter's result over `entries` goes on from `earlier`, as the list grew from the one it was over. A result
 * over no entries is not carried on, as everything after it would then be looked through at once.
 */
export function carriesOn(entries: EntryList, earlier: FilteredEntries | null | undefined): boolean {
  return !!earlier && earlier.entries.length > 0 && grewFrom(entries, earlier.entries);
}

/** Looks through the entries that `result` still has before it, from the last back, until `deadline` has passed. */
export function filterFurther(result: FilteredEntries, filter: LogFilter, deadline: number): FilteredEntries {
  const match = matcherOf(result.entries.store, filter);
  return match ? stepBack(result, match, deadline) : result;
}

function stepBack(result: FilteredEntries, match: Matcher, deadline: number): FilteredEntries {
  const { entries } = result;
  const ids = entries.ids.array;
  const unjoined = [...result.unjoined];
  let to = result.pending;
  // A block of the store at a time, as one is searched in one pass.
  const found = emptyIds();
  while (to > 0) {
    const last = ids[to - 1]!;
    const first = entries.store.blockStart(last);
    // Where the list holds every id of the block, its first stands as far before the last as in the block.
    const guess = to - 1 - (last - first);
    const from = guess >= 0 && ids[guess] === first ? guess : countBefore(entries, first);
    match(ids, from, to, found);
    if (found.used > 0) unjoined.push(found.array.slice(0, found.used));
    found.used = 0;
    to = from;
    if (performance.now() >= deadline) break;
  }
  const stepped = { ...result, pending: to, unjoined };
  return to === 0 ? joinFound(stepped) : stepped;
}

/** `result` with what its steps have found put in front of what it shows. */
export function joinFound(result: FilteredEntries): FilteredEntries {
  if (result.unjoined.length === 0) return result;
  const { shown } = result;
  const count = result.unjoined.reduce((sum, run) => sum + run.length, 0);
  const ids = new Ids(new Uint32Array(count + shown.length + JOIN_ROOM), count + shown.length);
  let at = 0;
  for (let run = result.unjoined.length - 1; run >= 0; run--) {
    ids.array.set(result.unjoined[run]!, at);
    at += result.unjoined[run]!.length;
  }
  ids.array.set(shown.ids.array.subarray(0, shown.length), at);
  return { ...result, shown: { store: shown.store, ids, length: ids.used }, unjoined: [] };
}

/** The entries that `filter` lets through, looked through at once. */
export function filterEntries(entries: EntryList, filter: LogFilter, earlier?: FilteredEntries): EntryList {
  return joinFound(filterFrom(entries, filter, earlier)).shown;
}
