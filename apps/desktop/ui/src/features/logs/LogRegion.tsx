/**
 * The scrolling log itself. Only the entries around the viewport exist in the document; the region follows the end
 * of a growing log until the player scrolls away, and from then on holds the line at the top where it is.
 */
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { entryIn, idAt, indexOfId, type EntryList, type LogEntry } from "./logEntries";
import { builtRange, LogLayouter, layoutWith, PADDING, ScrollMap, startsGroup } from "./logLayout";

/** Within this distance of the bottom the region counts as at the end. */
const END_SLACK = 4;
/** Less than this between the anchor's place and the scroll position is rounding. */
const ANCHOR_SLACK = 0.5;

const GROUP_LABELS = { game: "Minecraft", launcher: "Project Velmor" };

/**
 * Heights of built entries, gathered for one frame so that a screenful of them changes the layout once. Gives the
 * layout's revision, which counts the measurements that moved it, and the ref that has an entry's element measured.
 */
function useMeasurements(layouters: LogLayouter[]) {
  const [revision, setRevision] = useState(0);
  const [observer, setObserver] = useState<ResizeObserver>();
  /** The elements being measured, and by which observer, for the reset that the region calls from its first render. */
  const watched = useRef({ observer: undefined as ResizeObserver | undefined, elements: new Set<HTMLElement>() });

  useLayoutEffect(() => {
    const pending = new Map<number, number>();
    let frame = 0;
    const flush = () => {
      frame = 0;
      if (layouters[0]!.measure(pending)) setRevision((count) => count + 1);
      pending.clear();
    };
    const watching = new ResizeObserver((records) => {
      for (const { target, borderBoxSize } of records) {
        const height = borderBoxSize[0]?.blockSize ?? (target as HTMLElement).offsetHeight;
        pending.set(Number((target as HTMLElement).dataset.entry), height);
      }
      frame ||= requestAnimationFrame(flush);
    });
    setObserver(watching);
    watched.current.observer = watching;
    return () => {
      cancelAnimationFrame(frame);
      watching.disconnect();
    };
  }, []);

  const watch = useCallback(
    (element: HTMLElement | null) => {
      if (!element || !observer) return;
      const { elements } = watched.current;
      observer.observe(element);
      elements.add(element);
      return () => {
        observer.unobserve(element);
        elements.delete(element);
      };
    },
    [observer],
  );
  const forget = () => {
    for (const layouter of layouters) layouter.forget();
    // Observed anew, the built entries report their heights again, whether or not the new width changed them.
    const { observer: current, elements } = watched.current;
    for (const element of elements) {
      current?.unobserve(element);
      current?.observe(element);
    }
    setRevision((count) => count + 1);
  };
  return { revision, watch, forget };
}

interface EntryRowProps {
  entry: LogEntry;
  top: number;
  label: string | null;
  watch: (element: HTMLElement | null) => (() => void) | undefined;
}

/**
 * One built entry. A page appended below the viewport leaves the rows on screen as they were, unrendered: an entry is
 * made afresh for each render, and is the same while its id and levels are.
 */
const EntryRow = memo(function EntryRow({ entry, top, label, watch }: EntryRowProps) {
  return (
    <div ref={watch} className="log-entry" data-entry={entry.id} style={{ top }}>
      {label && <div className="log-group-label">{label}</div>}
      {entry.lines.map((line, number) => (
        <div key={number} className="log-line" data-level={line.level}>
          <span className="log-time">{line.time}</span>
          <span className="log-text">{line.text}</span>
        </div>
      ))}
    </div>
  );
}, sameRow);

function sameRow(a: EntryRowProps, b: EntryRowProps): boolean {
  return (
    a.top === b.top &&
    a.label === b.label &&
    a.watch === b.watch &&
    a.entry.id === b.entry.id &&
    a.entry.levelBefore === b.entry.levelBefore &&
    a.entry.levels === b.entry.levels
  );
}

interface LogRegionProps {
  entries: EntryList;
  grouped: boolean;
  /** Shown in place of the entries when there are none. */
  empty: ReactNode;
  /** Plays the entrance of a new view. */
  entering: boolean;
  /** Given to a view that is being replaced: it slides out, inert, and then calls this. */
  onLeft?: () => void;
  /** Told whether the end of the log is within a screenful of the view, from the first render on. */
  onEndInSight?: (shown: boolean) => void;
  /** While lines are still being read into the log before those shown. */
  busy?: boolean;
}

export function LogRegion({ entries, grouped, empty, entering, onLeft, onEndInSight, busy }: LogRegionProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [viewport, setViewport] = useState({ top: 0, height: 0, shift: 0 });
  // The one in front lays out what is shown. The other keeps the layout shown before, most often the whole log's while
  // a filter shows a part of it, so that turning the filter off again does not lay a long log out anew.
  const [layouters] = useState(() => [new LogLayouter(), new LogLayouter()]);
  const [map] = useState(() => new ScrollMap());
  const { revision, watch, forget: forgetMeasurements } = useMeasurements(layouters);
  const following = useRef(true);
  const [showLatest, setShowLatest] = useState(false);
  /**
   * The entry at the top and how far into it the viewport starts, while the end is not followed, and the scroll
   * position that this last stood for.
   */
  const anchor = useRef<{ id: number; into: number; top: number } | null>(null);
  /** The scroll position that the region last set or heard of. */
  const scrolledTo = useRef(0);
  /** Where the viewport's top stands in the entries' space, which is taller than the scroll range for a long log. */
  const contentTop = useRef(0);

  // The layouter carries its work on from one list to the next; the revision stands for its measurements.
  const layout = useMemo(() => layoutWith(layouters, entries, grouped), [layouters, entries, grouped, revision]);
  /** The height of the entries as last laid out, for the handlers that outlive a render. */
  const contentHeight = useRef(0);
  contentHeight.current = layout.contentHeight;

  const endInSight = useRef(true);
  function seeEnd(shown: boolean) {
    if (shown === endInSight.current) return;
    endInSight.current = shown;
    onEndInSight?.(shown);
  }
  // A region starts at the end.
  useLayoutEffect(() => onEndInSight?.(true), []);

  function follow(value: boolean) {
    following.current = value;
    setShowLatest(!value);
    if (!value) return;
    seeEnd(true);
    // The place held before belongs to an earlier stay away from the end: the next one holds where it begins.
    anchor.current = null;
  }

  /** Scrolls the region to show the place `y` of the entries' space at its top. */
  function scrollTo(element: HTMLElement, y: number) {
    const top = map.place(y, contentHeight.current, element.clientHeight);
    if (Math.abs(element.scrollTop - top) >= ANCHOR_SLACK) element.scrollTop = top;
    scrolledTo.current = element.scrollTop;
    contentTop.current = element.scrollTop + map.shift;
  }

  /** Scrolls a following region to its end. */
  function toEnd(element: HTMLElement) {
    scrollTo(element, contentHeight.current);
  }

  function place() {
    const element = scroller.current;
    if (!element) return;
    // The player's scroll comes to be heard of in the next frame: a layout before that must not undo it.
    if (following.current && Math.abs(element.scrollTop - scrolledTo.current) > END_SLACK) onScroll();
    const held = anchor.current;
    const index = held ? indexOfId(entries, held.id) : -1;
    if (following.current) toEnd(element);
    else if (held && index >= 0) {
      const top = layout.top(index) + PADDING + held.into;
      // Lines appended below leave the anchor where it was: scrolling to it again would only force a layout.
      if (Math.abs(top - held.top) < ANCHOR_SLACK && Math.abs(top - contentTop.current) < ANCHOR_SLACK) return;
      scrollTo(element, top);
      held.top = contentTop.current;
    }
    const top = contentTop.current;
    const { shift } = map;
    setViewport((shown) => (shown.top === top && shown.shift === shift ? shown : { ...shown, top, shift }));
  }

  useLayoutEffect(place, [layout]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    let width = element.clientWidth;
    const watching = new ResizeObserver(() => {
      // Lines wrap anew at another width, so no measured height holds any more.
      if (element.clientWidth !== width) forgetMeasurements();
      width = element.clientWidth;
      if (following.current) toEnd(element);
      setViewport({ top: contentTop.current, height: element.clientHeight, shift: map.shift });
    });
    watching.observe(element);
    return () => watching.disconnect();
    // The measurements' reset is stable for the life of the region.
  }, []);

  function onScroll() {
    const element = scroller.current;
    if (!element) return;
    const scrollTop = element.scrollTop;
    const top = map.heard(scrollTop, scrolledTo.current, layout.contentHeight, element.clientHeight);
    scrolledTo.current = scrollTop;
    contentTop.current = top;
    const below = element.scrollHeight - scrollTop - element.clientHeight;
    const atEnd = below <= END_SLACK;
    if (atEnd !== following.current) follow(atEnd);
    seeEnd(below <= element.clientHeight);
    if (!atEnd && entries.length > 0) {
      const index = layout.entryAt(top - PADDING);
      anchor.current = { id: idAt(entries, index), into: top - PADDING - layout.top(index), top };
    }
    setViewport((shown) => ({ ...shown, top, shift: map.shift }));
  }

  function onWheel(event: { deltaY: number }) {
    const element = scroller.current;
    if (event.deltaY < 0 && element && element.scrollHeight > element.clientHeight && following.current) follow(false);
  }

  function showEnd() {
    const element = scroller.current;
    element?.focus();
    follow(true);
    if (element) toEnd(element);
  }

  // Following, the region is about to be scrolled to the end of this layout: the entries there are built at once,
  // rather than after the scroll that would otherwise build them in a second pass.
  const top = following.current ? Math.max(0, layout.contentHeight - viewport.height) : viewport.top;
  // Beyond the scroll range's limit the end of the range shows the end of the entries.
  const shift = following.current
    ? top - Math.max(0, ScrollMap.range(layout.contentHeight) - viewport.height)
    : viewport.shift;
  const [from, to] = builtRange(layout, top, viewport.height);
  const built: ReactNode[] = [];
  for (let index = from; index < to; index++) {
    const entry = entryIn(entries, index)!;
    const label = grouped && startsGroup(entries, index) ? GROUP_LABELS[entry.source] : null;
    const place = layout.top(index) + PADDING - shift;
    built.push(<EntryRow key={entry.id} entry={entry} top={place} label={label} watch={watch} />);
  }

  return (
    <div
      className="log-region-frame"
      data-leaving={onLeft ? true : undefined}
      inert={onLeft !== undefined}
      aria-hidden={onLeft !== undefined || undefined}
      onAnimationEnd={(event) => event.target === event.currentTarget && onLeft?.()}
    >
      <div
        ref={scroller}
        className="log-region"
        role={onLeft ? undefined : "region"}
        aria-label={onLeft ? undefined : "Game log output"}
        tabIndex={onLeft ? -1 : 0}
        aria-busy={busy || undefined}
        onScroll={onScroll}
        onWheel={onWheel}
      >
        {entries.length === 0 ? (
          <div className="log-empty" role="status">
            {empty}
          </div>
        ) : (
          <div
            className="log-content"
            data-entering={entering || undefined}
            style={{ height: ScrollMap.range(layout.contentHeight) }}
          >
            {built}
          </div>
        )}
      </div>
      {showLatest && entries.length > 0 && !onLeft && (
        <Button className="log-latest" onClick={showEnd}>
          <ActionIcon name="arrowDown" size={14} />
          Latest
        </Button>
      )}
    </div>
  );
}
