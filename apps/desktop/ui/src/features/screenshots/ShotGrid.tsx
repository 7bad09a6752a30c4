// A grid of screenshots that builds only the rows near the viewport. A gallery holds thousands of shots, and a tile
// that exists costs every frame of a scroll; the rest are a reserved height that the scroll bar already counts.
import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { tilesInView, type Shot } from "./gallery";

/** Built before the grid has been measured, and wherever nothing can be measured. */
const FIRST_TILES = 24;

interface Measure {
  columns: number;
  /** A tile's height and the gap below it. */
  rowHeight: number;
  gap: number;
  range: [number, number];
}

interface ShotGridProps {
  label: string;
  shots: Shot[];
  /** The element that scrolls the grid. */
  scroller: RefObject<HTMLElement | null>;
  tile: (shot: Shot) => ReactNode;
}

function sameMeasure(left: Measure, right: Measure): boolean {
  return (
    left.columns === right.columns &&
    left.rowHeight === right.rowHeight &&
    left.gap === right.gap &&
    left.range[0] === right.range[0] &&
    left.range[1] === right.range[1]
  );
}

export function ShotGrid({ label, shots, scroller, tile }: ShotGridProps) {
  const grid = useRef<HTMLUListElement>(null);
  const [measure, setMeasure] = useState<Measure>({ columns: 0, rowHeight: 0, gap: 0, range: [0, FIRST_TILES] });
  const count = shots.length;

  useLayoutEffect(() => {
    const list = grid.current;
    const pane = scroller.current;
    if (!list || !pane) return;
    let frame = 0;

    function update() {
      frame = 0;
      if (!list || !pane || list.clientWidth === 0) return;
      const style = getComputedStyle(list);
      const columns = style.gridTemplateColumns.split(" ").filter(Boolean).length;
      const gap = Number.parseFloat(style.rowGap) || 0;
      const built = list.querySelector<HTMLElement>(":scope > li");
      const top = pane.getBoundingClientRect().top - list.getBoundingClientRect().top;
      setMeasure((held) => {
        // With no tile built, as for a grid out of view, the height measured before still holds.
        const rowHeight = built ? built.offsetHeight + gap : held.rowHeight;
        if (columns < 1 || rowHeight <= 0) return held;
        const next = { columns, rowHeight, gap, range: tilesInView(count, columns, rowHeight, top, pane.clientHeight) };
        return sameMeasure(held, next) ? held : next;
      });
    }
    const soon = () => {
      frame ||= requestAnimationFrame(update);
    };

    update();
    const resized = new ResizeObserver(soon);
    resized.observe(list);
    resized.observe(pane);
    pane.addEventListener("scroll", soon, { passive: true });
    return () => {
      cancelAnimationFrame(frame);
      resized.disconnect();
      pane.removeEventListener("scroll", soon);
    };
  }, [scroller, count]);

  const { columns, rowHeight, gap } = measure;
  const measured = columns > 0 && rowHeight > 0;
  const [start, end] = measured ? measure.range : [0, Math.min(count, FIRST_TILES)];
  // Until a tile could be measured there is nothing to hold space with; afterwards the rows before and after the built
  // ones keep their place, so the scroll bar and the positions never jump.
  const rows = measured ? Math.ceil(count / columns) : 0;
  const style = measured
    ? { paddingTop: (start / columns) * rowHeight, height: Math.max(0, rows * rowHeight - gap) }
    : undefined;

  return (
    <ul ref={grid} className="plain-list shot-grid" aria-label={label} style={style}>
      {shots.slice(start, end).map((shot, offset) => (
        <ShotGridItem key={shot.id} position={start + offset + 1} count={count}>
          {tile(shot)}
        </ShotGridItem>
      ))}
    </ul>
  );
}

function ShotGridItem({ position, count, children }: { position: number; count: number; children: ReactNode }) {
  return (
    <li className="shot-tile" aria-posinset={position} aria-setsize={count}>
      {children}
    </li>
  );
}
