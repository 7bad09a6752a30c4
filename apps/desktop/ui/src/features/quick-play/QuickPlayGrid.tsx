// The cards of Quick Play in whole rows, under a handle that sets how many rows there are. The handle is dragged or
// stepped by the arrow keys, and the count it leaves is remembered.
import {
  useEffect,
  useEffectEvent,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type PointerEvent,
  type ReactNode,
  type RefObject,
} from "react";
import { clampLimit, LIMIT_KEY, readLimit, storeLimit, visibleCount } from "./quickPlayEntries";

interface Drag {
  pointer: number;
  y: number;
  startLimit: number;
  startShown: number;
  rowHeight: number;
}

interface QuickPlayGridProps {
  /** After filtering. */
  cards: ReactNode[];
  /** Before filtering. */
  entryCount: number;
  columns: 1 | 2;
  filtering: boolean;
  noMatch: ReactNode;
  storageKey?: string;
}

/**
 * The columns that the grid lays out. A narrow window stacks the two of the grid view, and rows are counted as they
 * are seen; a style sheet that lays out no tracks leaves the view's own count.
 */
function useLaidOutColumns(grid: RefObject<HTMLDivElement | null>, columns: 1 | 2): 1 | 2 {
  const [laidOut, setLaidOut] = useState(columns);
  useLayoutEffect(() => {
    const element = grid.current;
    if (!element || columns === 1 || typeof ResizeObserver === "undefined") return setLaidOut(columns);
    const measure = () => {
      const tracks = getComputedStyle(element)
        .gridTemplateColumns.split(" ")
        .filter((track) => track !== "" && track !== "none");
      setLaidOut(tracks.length === 0 ? columns : tracks.length > 1 ? 2 : 1);
    };
    measure();
    const watching = new ResizeObserver(measure);
    watching.observe(element);
    return () => watching.disconnect();
  }, [grid, columns]);
  return laidOut;
}

export function QuickPlayGrid({
  cards,
  entryCount,
  columns: viewColumns,
  filtering,
  noMatch,
  storageKey = LIMIT_KEY,
}: QuickPlayGridProps) {
  const [limit, setLimit] = useState(() => readLimit(storageKey));
  // A ref, as the pointer's release and the loss of its capture arrive before any render.
  const drag = useRef<Drag | null>(null);
  const [dragging, setDragging] = useState(false);
  const grid = useRef<HTMLDivElement>(null);
  const columns = useLaidOutColumns(grid, viewColumns);
  const id = useId();
  const count = visibleCount(entryCount, columns, limit);
  const usable = !filtering && count.total > count.minimum;

  function commit(next: number) {
    setLimit(next);
    if (next !== readLimit(storageKey)) storeLimit(next, storageKey);
  }

  function endDrag(): Drag | null {
    const ended = drag.current;
    drag.current = null;
    setDragging(false);
    return ended;
  }

  const cancel = useEffectEvent(() => {
    const ended = endDrag();
    if (ended) setLimit(ended.startLimit);
  });

  // The rows the drag was measured in are gone.
  useEffect(() => cancel(), [columns, count.total, filtering]);

  useEffect(() => {
    if (!dragging) return;
    const onBlur = () => cancel();
    window.addEventListener("blur", onBlur);
    return () => window.removeEventListener("blur", onBlur);
  }, [dragging]);

  function onPointerDown(event: PointerEvent<HTMLDivElement>) {
    if (!usable || event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    const first = grid.current?.firstElementChild as HTMLElement | null;
    const gap = grid.current ? Number.parseFloat(getComputedStyle(grid.current).rowGap) || 0 : 0;
    drag.current = {
      pointer: event.pointerId,
      y: event.clientY,
      startLimit: limit,
      startShown: count.shown,
      rowHeight: (first?.offsetHeight ?? 64) + gap,
    };
    setDragging(true);
  }

  function onPointerMove(event: PointerEvent<HTMLDivElement>) {
    const held = drag.current;
    if (!held || event.pointerId !== held.pointer) return;
    const rows = Math.round((event.clientY - held.y) / held.rowHeight);
    setLimit(clampLimit(held.startShown + columns * rows, count));
  }

  function onPointerUp(event: PointerEvent<HTMLDivElement>) {
    if (drag.current?.pointer !== event.pointerId) return;
    const ended = endDrag();
    if (ended && limit !== ended.startLimit) storeLimit(limit, storageKey);
  }

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    if (event.key === "Escape") return cancel();
    if (!usable || drag.current) return;
    const steps: Record<string, number> = {
      ArrowDown: count.shown + columns,
      ArrowUp: count.shown - columns,
      Home: count.minimum,
      End: count.total,
    };
    const wanted = steps[event.key];
    if (wanted === undefined) return;
    event.preventDefault();
    const next = clampLimit(wanted, count);
    if (next !== limit) commit(next);
  }

  const shown = cards.slice(0, count.shown);
  return (
    <div className="quick-play-board">
      <div ref={grid} id={id} className="quick-play-grid" data-columns={viewColumns}>
        {shown.length > 0 ? shown : noMatch}
      </div>
      <div
        className="quick-play-handle"
        role="separator"
        aria-label="Quick Play entries"
        aria-orientation="horizontal"
        aria-controls={id}
        aria-valuemin={count.minimum}
        aria-valuemax={count.total}
        aria-valuenow={count.shown}
        aria-valuetext={`${count.shown} ${count.shown === 1 ? "entry" : "entries"}`}
        aria-disabled={!usable || undefined}
        tabIndex={filtering ? -1 : 0}
        hidden={filtering}
        data-dragging={dragging || undefined}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={cancel}
        onLostPointerCapture={cancel}
        onKeyDown={onKeyDown}
      >
        <span className="quick-play-grip" />
      </div>
    </div>
  );
}
