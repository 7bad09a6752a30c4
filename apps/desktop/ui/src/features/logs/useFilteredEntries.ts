import { useEffect, useRef, useState } from "react";
import type { ChosenLevel, EntryList } from "./logEntries";
import { carriesOn, filterFrom, filterFurther, joinFound, type FilteredEntries, type LogFilter } from "./logFilter";

/** How long a change of the filter looks through a long log before the frame that shows the end of its result. */
const FIRST_STEP = 6;
/** How long each later step looks through the log, after a frame. */
const STEP = 8;
/** How often what the later steps find joins the result shown, as each join lays the result out anew. */
const JOIN_PAUSE = 400;

interface FilterRun extends FilteredEntries {
  filter: LogFilter;
  /** Made anew with each result that is not carried on from the last, so that its steps are scheduled anew. */
  start: object;
}

/**
 * The entries that the filter shows, carried on from the last result while the log grows under the same filter. A
 * long log is looked through from its end, where the view stands, back to its start: the end of the result is shown at
 * once, and what the steps after it find joins it in front between frames. Says whether steps are still to come.
 */
export function useFilteredEntries(entries: EntryList, search: string, levels: ReadonlySet<ChosenLevel>) {
  const last = useRef<FilterRun>(null);
  const [, showJoined] = useState(0);
  const held = last.current?.filter.search === search && last.current.filter.levels === levels ? last.current : null;
  let run = held;
  if (!run || run.entries !== entries) {
    const filter = held?.filter ?? { search, levels };
    const result = filterFrom(entries, filter, held ?? undefined, performance.now() + FIRST_STEP);
    // A new result shows what its first step found. Its steps start afresh, even where the steps of the result it
    // replaces ended in the same render.
    run = last.current = carriesOn(entries, held)
      ? { ...result, filter, start: held!.start }
      : { ...joinFound(result), filter, start: {} };
  }
  const { filter, start } = run;
  const stepping = run.pending > 0;

  useEffect(() => {
    if (!stepping) return;
    let joinedAt = performance.now();
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A step runs in the task after a frame, one a frame, so that each frame keeps the rest of its time for the
    // player's scrolling and typing, and the frame after the key shows the first step's result without waiting on a
    // later one.
    const next = () => {
      frame = requestAnimationFrame(() => void (timer = setTimeout(step)));
    };
    const step = () => {
      const current = last.current;
      if (current?.start !== start || current.pending === 0) return;
      const result = filterFurther(current, filter, performance.now() + STEP);
      const join = result.pending === 0 || performance.now() - joinedAt >= JOIN_PAUSE;
      last.current = { ...(join ? joinFound(result) : result), filter, start };
      if (join) {
        joinedAt = performance.now();
        showJoined((count) => count + 1);
      }
      if (result.pending > 0) next();
    };
    next();
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [filter, start, stepping]);

  return { shown: run.shown, stepping };
}
