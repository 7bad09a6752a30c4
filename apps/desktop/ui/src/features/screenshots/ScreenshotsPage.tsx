// The gallery of every instance's screenshots, and the viewer that shows one at full size. The open shot is part of the
// address, so a reload or the history buttons bring the viewer back where it was.
import { useNavigate, useRouter, useSearch } from "@tanstack/react-router";
import { useCallback, useDeferredValue, useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import { failureText } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { LoadingCrossfade } from "../../components/Crossfade";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { EmptyState } from "../../components/EmptyState";
import { SelectControl } from "../../components/forms/SelectControl";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { InlineSearch } from "../../components/InlineSearch";
import { useLauncher } from "../../stores";
import {
  arrangeShots,
  filmstrip,
  GROUPINGS,
  neighbourAfterDeletion,
  SORTS,
  type Grouping,
  type Shot,
  type Sort,
} from "./gallery";
import { ShotGrid } from "./ShotGrid";
import { ShotTile } from "./ShotTile";
import { ShotViewer } from "./ShotViewer";
import { useScreenshots } from "./useScreenshots";
import "./screenshots.css";

interface Deletion {
  shot: Shot;
  open: boolean;
  busy: boolean;
  error?: string;
}

const placeholder = (
  <div className="shot-grid">
    {Array.from({ length: 8 }, (_, tile) => (
      <div key={tile} className="shot-tile shot-tile-placeholder" />
    ))}
  </div>
);

export function ScreenshotsPage() {
  const { shots, unavailable, error, remove } = useScreenshots();
  const icons = useLauncher(({ instances }) => instances);
  const openId = useSearch({ strict: false, select: ({ shot }) => shot });
  const navigate = useNavigate();
  const router = useRouter();
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<Sort>("newest");
  const [grouping, setGrouping] = useState<Grouping>("none");
  const [deletion, setDeletion] = useState<Deletion>();
  const library = useRef<HTMLDivElement>(null);
  const back = useRef<HTMLButtonElement>(null);
  const opener = useRef<string>(undefined);
  const lastShown = useRef<Shot>(undefined);

  // The field answers every key at once; the grid follows when it can.
  const shownSearch = useDeferredValue(search);
  const groups = useMemo(
    () => arrangeShots(shots ?? [], shownSearch, sort, grouping),
    [shots, shownSearch, sort, grouping],
  );
  const order = useMemo(() => groups.flatMap((group) => group.shots), [groups]);
  const position = openId ? order.findIndex(({ id }) => id === openId) : -1;
  const openShot = openId ? (order[position] ?? shots?.find(({ id }) => id === openId)) : undefined;
  if (openShot) lastShown.current = openShot;
  const viewing = openId !== undefined;
  const iconOf = (instanceId: string) => icons.find(({ id }) => id === instanceId)?.icon_url;

  const show = useCallback(
    (shot: Shot, replace: boolean) =>
      navigate({ to: "/screenshots", search: { shot: shot.id }, replace, resetScroll: false }),
    [navigate],
  );

  const openFromCard = useCallback(
    (shot: Shot) => {
      opener.current = shot.id;
      void show(shot, false);
    },
    [show],
  );

  function close() {
    if (opener.current) router.history.back();
    else void navigate({ to: "/screenshots", search: {}, replace: true, resetScroll: false });
  }

  function step(offset: number) {
    const next = position < 0 ? undefined : order[position + offset];
    if (next) void show(next, true);
  }

  // Focus follows the pane that is shown: the back button, or the card that opened the viewer.
  useEffect(() => {
    if (viewing) {
      back.current?.focus({ preventScroll: true });
      return;
    }
    const returnTo = opener.current;
    opener.current = undefined;
    if (returnTo === undefined) return;
    const cards = library.current?.querySelectorAll<HTMLElement>("[data-shot]") ?? [];
    const card = [...cards].find(({ dataset }) => dataset.shot === returnTo);
    (card ?? library.current?.querySelector<HTMLElement>(".shot-open, .inline-search-button"))?.focus();
  }, [viewing]);

  // The keys work wherever focus is, since a closed question or a removed button can leave it on the page's body.
  const viewerKey = useEffectEvent((event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    if (
      deletion?.open ||
      (event.target instanceof Element && event.target.closest("[role=dialog], [role=alertdialog]"))
    )
      return;
    const action = { Escape: close, ArrowLeft: () => step(-1), ArrowRight: () => step(1) }[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  });

  useEffect(() => {
    if (!viewing) return;
    const listener = (event: KeyboardEvent) => viewerKey(event);
    // Before the tooltips, which keep Escape to themselves.
    window.addEventListener("keydown", listener, true);
    return () => window.removeEventListener("keydown", listener, true);
  }, [viewing]);

  async function confirmDeletion() {
    if (!deletion || deletion.busy) return;
    const { shot } = deletion;
    setDeletion({ ...deletion, busy: true, error: undefined });
    try {
      await remove(shot);
    } catch (failure) {
      setDeletion({ ...deletion, busy: false, error: failureText(failure) });
      return;
    }
    if (shot.id === openId) {
      const next = neighbourAfterDeletion(order, shot.id);
      if (next) void show(next, true);
      else close();
    }
    setDeletion({ ...deletion, busy: false, open: false });
  }

  function afterDeletionClosed() {
    setDeletion(undefined);
    if (document.activeElement && document.activeElement !== document.body) return;
    if (viewing) back.current?.focus();
    else library.current?.querySelector<HTMLElement>(".inline-search-button")?.focus();
  }

  const askToDelete = useCallback((shot: Shot) => setDeletion({ shot, open: true, busy: false }), []);
  const empty = shots !== undefined && order.length === 0 && !error;

  return (
    <div className="panel page screenshots-page">
      <div ref={library} className="shots-library" data-visible={!viewing} inert={viewing}>
        <header className="page-heading shots-toolbar">
          <InlineSearch label="Search screenshots" value={search} onValueChange={setSearch}>
            <h1>Screenshots</h1>
          </InlineSearch>
          <div className="shots-choices">
            <SelectControl label="Sort screenshots" value={sort} options={[...SORTS]} onChange={setSort} />
            <SelectControl label="Group screenshots" value={grouping} options={[...GROUPINGS]} onChange={setGrouping} />
          </div>
        </header>
        {error && <Alert>Couldn’t load screenshots. {error}</Alert>}
        {unavailable.length > 0 && (
          <p className="shots-unavailable" role="status">
            Couldn’t read screenshots from {unavailable.join(", ")}.
          </p>
        )}
        <LoadingCrossfade className="shots-content" loading={shots === undefined && !error} placeholder={placeholder}>
          {empty &&
            (search.trim() ? (
              <EmptyState
                icon="search"
                title="No matching screenshots"
                action={<Button onClick={() => setSearch("")}>Clear search</Button>}
              />
            ) : (
              <EmptyState icon={<AssetIcon asset="image" size={20} />} title="No screenshots yet" />
            ))}
          {groups.map((group) => {
            const grid = (
              <ShotGrid
                label={group.label ?? "Screenshots"}
                shots={group.shots}
                scroller={library}
                tile={(shot) => (
                  <ShotTile
                    shot={shot}
                    icon={iconOf(shot.instanceId)}
                    onlyTime={grouping === "date"}
                    onOpen={openFromCard}
                    onDelete={askToDelete}
                  />
                )}
              />
            );
            return group.label === undefined ? (
              <div key={group.key}>{grid}</div>
            ) : (
              <CollapsibleSection key={group.key} group title={group.label}>
                {grid}
              </CollapsibleSection>
            );
          })}
        </LoadingCrossfade>
      </div>

      <section className="shots-viewer" aria-label="Screenshot viewer" data-visible={viewing} inert={!viewing}>
        {lastShown.current || viewing ? (
          <ShotViewer
            shot={viewing ? openShot : lastShown.current}
            missing={viewing && !openShot && (shots !== undefined || error !== undefined)}
            position={position}
            order={order}
            strip={position < 0 ? [] : filmstrip(order, position)}
            icon={openShot && iconOf(openShot.instanceId)}
            backRef={back}
            onBack={close}
            onStep={step}
            onShow={(shot) => void show(shot, true)}
            onDelete={askToDelete}
          />
        ) : null}
      </section>

      <ConfirmDialog
        open={deletion?.open ?? false}
        title="Delete screenshot?"
        description={
          deletion?.error ??
          (deletion && `Move “${deletion.shot.filename}” from ${deletion.shot.instanceName} to the trash?`)
        }
        cancelLabel="Cancel"
        confirmLabel="Delete"
        busy={deletion?.busy}
        onCancel={() => setDeletion((current) => current && { ...current, open: false })}
        onConfirm={() => void confirmDeletion()}
        onClosed={afterDeletionClosed}
      />
    </div>
  );
}
