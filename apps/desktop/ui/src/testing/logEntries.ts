/** For unit tests: entry lists joined as the log view joins them. */
import { entriesOf, joinFront, type EntryList } from "../features/logs/logEntries";

/** `front`, a list of its own, followed by `list`, both then held in the store of `list`: as the view puts the front
 * of a log, read behind its end, before the end. */
export function prependEntries(front: EntryList, list: EntryList): EntryList {
  const entries = entriesOf(front);
  const [first, last] = [entries[0], entries.at(-1)];
  if (!first || !last) return list;
  if (list.length === 0) return front;
  list.store.put(entries, first.id, first.levelBefore);
  return joinFront(list, first.id, last.id + 1);
}
