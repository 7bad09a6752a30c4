// The body of the content table, built only for the rows in view.
import { memo, useLayoutEffect, useState, type RefObject } from "react";
import type { ModUpdate } from "../../bridge";
import { type ArtworkItem } from "./artwork/contentArtwork";
import { useContentArtwork } from "./artwork/useContentArtwork";
import { tableStretches, type ContentRow } from "./contentRows";
import { ContentRowView, type RowViewProps } from "./ContentRowView";

const ROW_HEIGHT = 56;
const OVERSCAN = 6;

/** What a row's picture is known by, and where it is looked for. */
export function rowArtwork({ key, file, details }: ContentRow): ArtworkItem {
  return {
    key: [key, details?.file_key ?? file.size, file.project_id, file.sha512].join(":"),
    filename: file.filename,
    project: file.project_id ?? undefined,
    hash: file.sha512 ?? undefined,
  };
}

interface ContentTableBodyProps extends Pick<RowViewProps, "locked" | "dirty" | "kind" | "packName" | "versions"> {
  instance: string;
  shown: readonly ContentRow[];
  scroller: RefObject<HTMLDivElement | null>;
  busy: ReadonlySet<string>;
  /** Changes whenever `busy` does, which is changed in place. */
  busyCount: number;
  updates: readonly ModUpdate[];
  blocked?: Record<string, string>;
  onAction: RowViewProps["onAction"];
  onVersion: RowViewProps["onVersion"];
  onUnlink: RowViewProps["onUnlink"];
}

/**
 * The body of the table: only the rows in view and a few beyond. It follows the scrolling by itself, so that a scroll
 * builds rows and nothing else of the panel.
 */
export const ContentTableBody = memo(function ContentTableBody({
  instance,
  kind,
  shown,
  scroller,
  busy,
  busyCount: _busyCount,
  updates,
  blocked,
  ...rowProps
}: ContentTableBodyProps) {
  const [scroll, setScroll] = useState({ top: 0, height: 600 });
  const [focusedKey, setFocusedKey] = useState<string>();

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const update = () => setScroll({ top: element.scrollTop, height: element.clientHeight });
    update();
    const observer = new ResizeObserver(update);
    observer.observe(element);
    element.addEventListener("scroll", update, { passive: true });
    return () => {
      observer.disconnect();
      element.removeEventListener("scroll", update);
    };
  }, [scroller]);

  const first = Math.max(0, Math.floor(scroll.top / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(shown.length, Math.ceil((scroll.top + scroll.height) / ROW_HEIGHT) + OVERSCAN);
  const items = shown
    .slice(first, last)
    .filter(({ file }) => !file.is_directory)
    .map(rowArtwork);
  const pictures = useContentArtwork(instance, items, kind);

  return (
    <tbody
      onFocus={(event) =>
        setFocusedKey((event.target as HTMLElement).closest<HTMLElement>(".content-row")?.dataset.key)
      }
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocusedKey(undefined);
      }}
    >
      {/* One flat list: a row that leaves the view keeps its element, and with it the focus. */}
      {tableStretches(
        shown.length,
        first,
        last,
        shown.findIndex(({ key }) => key === focusedKey),
      ).flatMap((stretch, index) =>
        "gap" in stretch ? (
          <tr
            key={`gap:${index}`}
            className="content-spacer"
            style={{ height: stretch.gap * ROW_HEIGHT }}
            aria-hidden
          />
        ) : (
          shown
            .slice(...stretch.rows)
            .map((row) => (
              <ContentRowView
                key={row.key}
                row={row}
                picture={pictures[rowArtwork(row).key]}
                busy={busy.has(row.key)}
                kind={kind}
                update={updates.find((each) => each.filename === row.file.filename)?.available}
                blocked={blocked?.[row.file.filename]}
                {...rowProps}
              />
            ))
        ),
      )}
    </tbody>
  );
});
