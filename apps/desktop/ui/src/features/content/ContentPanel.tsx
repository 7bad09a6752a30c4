// The Content tab: one content folder of an instance, with safe removal, undo, and the way to more content.
import { Link, useNavigate, useSearch } from "@tanstack/react-router";
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import {
  chooseFiles,
  failureMessage,
  invokeCommand,
  isDesktopShell,
  type ContentKind,
  type ContentListing,
  type Instance,
  type ModUpdate,
} from "../../bridge";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { MenuItem, MenuPopup, MenuRoot, MenuTrigger } from "../../components/menus/Menu";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { EmptyState } from "../../components/EmptyState";
import { ListSwitch } from "../../components/forms/SettingsSwitch";
import { SelectControl } from "../../components/forms/SelectControl";
import { SearchField } from "../../components/SearchField";
import { createSharedTooltip } from "../../components/Tooltip";
import { notify, notifyError } from "../../lib/notify";
import { emitPageEvent, onPageEvent } from "../../lib/pageEvents";
import { cleanSearch, prefetchSearch, PROJECT_TYPE_LABELS } from "../../stores/catalogue";
import { readMembership } from "../../stores/membership";
import { useInstancePage } from "../instance/useInstanceEditor";
import {
  baseName,
  cleanupCandidates,
  dependentsOf,
  filterAndSort,
  rowsOf,
  sizeText,
  tableStretches,
  type ContentRow,
  type ContentSort,
} from "./contentRows";
import { ChangeVersionDialog, ModUpdatesDialog } from "../mod-updates/ModUpdateDialogs";
import { useModUpdates } from "../mod-updates/useModUpdates";
import { UnlinkDialog } from "../modpack/UnlinkDialog";
import { artworkKey, contentArtwork, type ArtworkItem } from "./artwork/contentArtwork";
import { ModArt, useContentArtwork } from "./artwork/useContentArtwork";
import "./content.css";

// Every row's tooltips are one, shown at whichever trigger the pointer or the focus is on.
const RowTip = createSharedTooltip();

const KINDS: ContentKind[] = ["mod", "resourcepack", "datapack", "shader"];
const ROW_HEIGHT = 56;
const OVERSCAN = 6;
const WARM_DELAY = 250;
const SORTS: { value: ContentSort; label: string; modsOnly?: boolean }[] = [
  { value: "name", label: "Name (A–Z)" },
  { value: "name-desc", label: "Name (Z–A)" },
  { value: "size", label: "Size (largest first)" },
  { value: "size-asc", label: "Size (smallest first)" },
  { value: "enabled", label: "Enabled first", modsOnly: true },
  { value: "disabled", label: "Disabled first", modsOnly: true },
];

interface Removal {
  row: ContentRow;
  dependents: string[];
  alone: string[];
  withDependents: string[];
}

function VersionButton({
  update,
  blocked,
  disabled,
  onClick,
}: {
  update?: string;
  blocked?: string;
  disabled: boolean;
  onClick: () => void;
}) {
  const label = blocked ?? (update ? `Update available · ${update}` : "Change version");
  return (
    <RowTip.Trigger content={label}>
      <Button
        variant="text"
        className="version-button"
        data-update={update ? true : undefined}
        aria-label={label}
        disabled={disabled || blocked !== undefined}
        onClick={onClick}
      >
        <ActionIcon name={update ? "download" : "history"} />
      </Button>
    </RowTip.Trigger>
  );
}

type RowAction = "enable" | "disable" | "keep" | "manage" | "remove";

interface RowViewProps {
  row: ContentRow;
  picture?: string | null;
  busy: boolean;
  locked: boolean;
  dirty: boolean;
  kind: ContentKind;
  packName: string;
  /** Whether the row offers the version button. */
  versions: boolean;
  update?: string;
  blocked?: string;
  onAction: (row: ContentRow, action: RowAction) => void;
  onVersion: (row: ContentRow) => void;
  onUnlink: () => void;
}

/** Scrolling brings rows in and out many times a second, so a row that did not change is not built again. */
const ContentRowView = memo(function ContentRowView({
  row,
  picture,
  busy,
  locked,
  dirty,
  kind,
  packName,
  versions,
  update,
  blocked,
  onAction,
  onVersion,
  onUnlink,
}: RowViewProps) {
  const { file, details } = row;
  const name = details?.name || baseName(file.filename);
  const requiredBy = file.required_by.length;
  return (
    <tr
      className="content-row"
      data-key={row.key}
      data-disabled={!file.enabled || undefined}
      aria-busy={busy || undefined}
    >
      <td>
        <div className="content-name">
          <ModArt src={picture} />
          <span className="content-text">
            <RowTip.Trigger content={file.filename}>
              <strong tabIndex={0}>{name}</strong>
            </RowTip.Trigger>
            {details?.name && <small>{details.version || file.filename}</small>}
          </span>
          {(file.dependency || file.kept) && (
            <RowTip.Trigger
              content={[
                file.dependency && "Eligible for optional cleanup when no longer required.",
                file.kept && "Kept installed. Choose Make managed to include it in optional dependency cleanup again.",
                requiredBy > 0 &&
                  `Required by ${requiredBy} ${requiredBy === 1 ? "mod" : "mods"}: ${file.required_by.map(baseName).join(", ")}`,
              ]
                .filter(Boolean)
                .join(" ")}
            >
              <span>
                <MenuRoot>
                  <MenuTrigger className="tag dependency-tag" disabled={locked || busy || file.bundled}>
                    {file.kept ? "Kept" : "Managed"}
                    {requiredBy > 0 && ` · ${requiredBy}`}
                    <ActionIcon name="chevronDown" size={12} />
                  </MenuTrigger>
                  <MenuPopup>
                    <MenuItem
                      icon={file.kept ? "link" : "lock"}
                      onClick={() => onAction(row, file.kept ? "manage" : "keep")}
                    >
                      {file.kept ? "Make managed" : "Keep installed"}
                    </MenuItem>
                  </MenuPopup>
                </MenuRoot>
              </span>
            </RowTip.Trigger>
          )}
          {!file.dependency && !file.kept && requiredBy > 0 && (
            <RowTip.Trigger content={file.required_by.map(baseName).join(", ")}>
              <span className="tag" tabIndex={0}>
                Required by {requiredBy} {requiredBy === 1 ? "mod" : "mods"}
              </span>
            </RowTip.Trigger>
          )}
        </div>
      </td>
      <td className="content-size">{sizeText(file)}</td>
      <td>
        <div className="content-actions">
          {file.bundled ? (
            <RowTip.Trigger content={`Unlink ${packName}`}>
              <Button variant="text" aria-label={`Unlink ${packName}`} disabled={locked || dirty} onClick={onUnlink}>
                <ActionIcon name="lock" />
              </Button>
            </RowTip.Trigger>
          ) : (
            <>
              {versions && (
                <VersionButton
                  update={update}
                  blocked={blocked}
                  disabled={locked || busy}
                  onClick={() => onVersion(row)}
                />
              )}
              {kind === "mod" && (
                <ListSwitch
                  label={`Enable ${baseName(file.filename)}`}
                  checked={file.enabled}
                  disabled={locked || busy}
                  onChange={(on) => onAction(row, on ? "enable" : "disable")}
                />
              )}
              <Button
                variant="text"
                aria-label={`Remove ${baseName(file.filename)}`}
                disabled={locked || busy}
                onClick={() => onAction(row, "remove")}
              >
                Remove
              </Button>
            </>
          )}
        </div>
      </td>
    </tr>
  );
});

/** What a row's picture is known by, and where it is looked for. */
function rowArtwork({ key, file, details }: ContentRow): ArtworkItem {
  return {
    key: [key, details?.file_key ?? file.size, file.project_id, file.sha512].join(":"),
    filename: file.filename,
    project: file.project_id ?? undefined,
    hash: file.sha512 ?? undefined,
  };
}

const NO_UPDATES: ModUpdate[] = [];

interface ContentRowsProps extends Pick<RowViewProps, "locked" | "dirty" | "kind" | "packName" | "versions"> {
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
const ContentRows = memo(function ContentRows({
  instance,
  kind,
  shown,
  scroller,
  busy,
  busyCount: _busyCount,
  updates,
  blocked,
  ...rowProps
}: ContentRowsProps) {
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

function browseSearch(instance: Pick<Instance, "game_version" | "loader">, kind: ContentKind) {
  const loaders = kind === "mod" && instance.loader.kind !== "vanilla" ? [instance.loader.kind] : [];
  return cleanSearch({ type: kind, game: instance.game_version, loaders });
}

function useListing(id: string, kind: ContentKind, bundled: boolean | null, paused: () => boolean) {
  const [state, setState] = useState<{ key: string; listing?: ContentListing; error?: string }>();
  const newest = useRef(0);
  const key = `${kind}:${bundled}`;
  const load = useCallback(async () => {
    if (paused()) return;
    const request = ++newest.current;
    try {
      const listing = await invokeCommand("content_listing", { id, kind, bundled });
      if (request === newest.current) setState({ key, listing });
    } catch (failure) {
      if (request === newest.current) setState({ key, error: failureMessage(failure) });
    }
  }, [id, kind, bundled, key, paused]);
  useEffect(() => {
    void load();
    return onPageEvent("velmor-mods-changed", (changed) => changed === id && void load());
  }, [id, load]);
  const discard = () => newest.current++;
  const current = state?.key === key ? state : undefined;
  return {
    ...current,
    loading: !current,
    reload: load,
    discard,
    setListing: (listing: ContentListing) => setState({ key, listing }),
  };
}

export function ContentPanel({ active = true }: { active?: boolean }) {
  const { instance, locked, action, dirty, busyReason } = useInstancePage();
  const kind: ContentKind = useSearch({ from: "/instances/$instanceId", select: ({ content }) => content ?? "mod" });
  const navigate = useNavigate();
  const linked = Boolean(instance.pack);
  const [view, setView] = useState<"added" | "included">("added");
  // A modpack often has nothing added to it: it then opens on the files it came with, until the player picks a view.
  const viewChosen = useRef(false);
  const chooseView = useCallback((next: "added" | "included") => {
    viewChosen.current = true;
    setView(next);
  }, []);
  const bundled = linked ? view === "included" : null;
  const busy = useRef(new Set<string>());
  const [, setBusyCount] = useState(0);
  const { listing, error, loading, reload, discard, setListing } = useListing(
    instance.id,
    kind,
    bundled,
    useCallback(() => busy.current.size > 0, []),
  );
  const [text, setText] = useState("");
  const [sort, setSort] = useState<ContentSort>("name");
  const [removal, setRemoval] = useState<Removal>();
  const [removeDependents, setRemoveDependents] = useState(false);
  const [cleanUp, setCleanUp] = useState(false);
  const [importing, setImporting] = useState<{ paths: string[]; running: boolean; error: string }>();
  const scroller = useRef<HTMLDivElement>(null);
  const mounted = useRef(true);
  const label = PROJECT_TYPE_LABELS[kind];
  const lower = label.toLowerCase();

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Discover is the likely next step: what the instance holds, and the search that "Browse content" opens.
  const { game_version: game, loader } = instance;
  const browse = useMemo(() => browseSearch({ game_version: game, loader }, kind), [game, loader.kind, kind]);
  useEffect(() => {
    if (!active) return;
    const timer = window.setTimeout(() => {
      if (isDesktopShell()) void readMembership(instance.id, kind);
      prefetchSearch(browse);
    }, WARM_DELAY);
    return () => window.clearTimeout(timer);
  }, [active, instance.id, kind, browse]);

  const files = useMemo(() => listing?.files ?? [], [listing]);
  useEffect(() => {
    if (!linked || viewChosen.current || view !== "added" || loading || error || !listing) return;
    viewChosen.current = true;
    if (files.length === 0) setView("included");
  }, [linked, view, loading, error, listing, files]);
  // Scrolling renders the panel on every frame; the order of hundreds of rows is worked out only when it can change.
  const rows = useMemo(() => rowsOf(files, listing?.details ?? []), [files, listing]);
  const shown = useMemo(() => filterAndSort(rows, text, sort, bundled), [rows, text, sort, bundled]);

  useLayoutEffect(() => {
    scroller.current?.scrollTo({ top: 0 });
  }, [text, sort, view, kind]);

  const modded = kind === "mod" && instance.loader.kind !== "vanilla";
  const watchUpdates = active && isDesktopShell() && modded && view === "added" && files.length > 0;
  const check = useModUpdates(instance, watchUpdates);
  const updates = check?.updates ?? NO_UPDATES;
  const [updating, setUpdating] = useState<"all" | ContentRow>();
  const [unlinking, setUnlinking] = useState(false);
  const pictureOf = (row: ContentRow) => contentArtwork.peekArtwork(artworkKey(instance.id, kind, rowArtwork(row).key));
  const packName = instance.pack?.name || "modpack";
  const changeRef = useRef(change);
  changeRef.current = change;
  const onAction = useCallback((row: ContentRow, what: RowAction) => void changeRef.current(row, what), []);
  const openUnlink = useCallback(() => setUnlinking(true), []);

  function setBusy(names: string[], on: boolean) {
    for (const name of names) on ? busy.current.add(name) : busy.current.delete(name);
    setBusyCount(busy.current.size);
  }

  async function change(
    row: ContentRow,
    what: "enable" | "disable" | "keep" | "manage" | "remove",
    prepared?: { includeDependents: boolean; dependents: string[]; cleanup: string[] },
  ) {
    const { file } = row;
    if (locked || file.bundled || busy.current.has(row.key)) return;
    if (what === "remove" && !prepared) {
      const dependents = dependentsOf(files, file.filename);
      const alone = cleanupCandidates(files, [file.filename]);
      const withDependents = cleanupCandidates(files, [file.filename, ...dependents]);
      if (dependents.length > 0 || alone.length > 0) {
        setRemoveDependents(false);
        setCleanUp(false);
        setRemoval({ row, dependents, alone, withDependents });
        return;
      }
      prepared = { includeDependents: false, dependents: [], cleanup: [] };
    }
    // Busy marks follow the rows, whose keys outlast a file's renaming by enable and disable.
    const keyOf = (filename: string) => rows.find((each) => each.file.filename === filename)?.key ?? baseName(filename);
    const involved = [
      row.key,
      ...(prepared?.includeDependents ? prepared.dependents : []).map(keyOf),
      ...(prepared?.cleanup ?? []).map(keyOf),
    ];
    if (involved.some((name) => busy.current.has(name))) return;
    setBusy(involved, true);
    discard();
    const before = listing;
    if ((what === "enable" || what === "disable") && listing) {
      const filename = what === "disable" ? `${baseName(file.filename)}.disabled` : baseName(file.filename);
      setListing({
        ...listing,
        files: listing.files.map((each) => (each === file ? { ...each, filename, enabled: what === "enable" } : each)),
      });
    }
    const name = row.details?.name || baseName(file.filename);
    try {
      if (what === "enable" || what === "disable") {
        await invokeCommand("change_content", { id: instance.id, kind, filename: file.filename, action: what });
      } else if (what === "keep" || what === "manage") {
        await invokeCommand("set_content_managed", {
          id: instance.id,
          kind,
          filename: file.filename,
          managed: what === "manage",
        });
        if (listing && mounted.current) {
          setListing({
            ...listing,
            files: listing.files.map((each) =>
              each === file ? { ...each, dependency: what === "manage", kept: what === "keep" } : each,
            ),
          });
        }
        notify(what === "manage" ? `${name} is now managed` : `Keeping ${name} installed`, { type: "success" });
      } else {
        const result = await invokeCommand("remove_content", {
          id: instance.id,
          kind,
          filename: file.filename,
          includeDependents: prepared!.includeDependents,
          expectedDependents: prepared!.dependents,
          cleanupDependencies: prepared!.cleanup,
        });
        showRemoval(result.batch, result.filenames, result.managed_dependencies, name);
        if (listing && mounted.current) {
          setListing({ ...listing, files: listing.files.filter((each) => !result.filenames.includes(each.filename)) });
        }
        setRemoval(undefined);
      }
    } catch (failure) {
      if (before && mounted.current) setListing(before);
      setRemoval(undefined);
      notifyError("Couldn’t update content", failureMessage(failure));
    } finally {
      setBusy(involved, false);
      if (busy.current.size === 0) emitPageEvent("velmor-mods-changed", instance.id);
    }
  }

  function showRemoval(batch: string, filenames: string[], managed: string[], name: string) {
    let undone = false;
    let undoing = false;
    const names = managed.map(shownName);
    const description =
      names.length === 0
        ? undefined
        : names.length <= 2
          ? `Also removed: ${names.join(", ")}`
          : `Including ${names.length} unused managed dependencies.`;
    // A mod removal stays undoable until its toast, or the toast of a failed undo, goes away.
    const finish = () => {
      if (kind !== "mod" || undone || undoing) return;
      invokeCommand("finish_mod_removal", { id: instance.id, batch }).catch((failure: unknown) =>
        console.error("Could not release removed mods", failure),
      );
    };
    const undo = async () => {
      if (undoing || undone) return;
      undoing = true;
      try {
        await invokeCommand("undo_content_removal", { id: instance.id, kind, batch });
        undone = true;
        emitPageEvent("velmor-mods-changed", instance.id);
        notify(filenames.length === 1 ? `Restored ${name}` : `Restored ${filenames.length} items`, { type: "success" });
      } catch (failure) {
        notify("Couldn’t undo removal", {
          type: "error",
          description: failureMessage(failure),
          duration: 10_000,
          action: { label: "Retry", onClick: () => void undo() },
          onExpire: finish,
        });
      } finally {
        undoing = false;
      }
    };
    notify(filenames.length === 1 ? `Removed ${name}` : `Removed ${filenames.length} items`, {
      type: "success",
      description,
      duration: 10_000,
      action: { label: "Undo", onClick: () => void undo() },
      onExpire: finish,
    });
  }

  async function chooseImports() {
    try {
      const extensions = kind === "mod" ? ["jar"] : ["zip"];
      const paths = await chooseFiles({ filters: [{ name: label, extensions }] });
      if (paths.length > 0) setImporting({ paths, running: false, error: "" });
    } catch (failure) {
      notifyError("Couldn’t choose files", failureMessage(failure));
    }
  }

  async function runImports() {
    if (!importing) return;
    let remaining = importing.paths;
    setImporting({ ...importing, running: true, error: "" });
    try {
      while (remaining.length > 0) {
        await invokeCommand("import_content", { id: instance.id, kind, path: remaining[0]! });
        remaining = remaining.slice(1);
        setImporting({ paths: remaining, running: true, error: "" });
      }
      setImporting(undefined);
      notify("Files imported", { type: "success" });
    } catch (failure) {
      setImporting({ paths: remaining, running: false, error: failureMessage(failure) });
    } finally {
      emitPageEvent("velmor-mods-changed", instance.id);
    }
  }

  const removalName = removal ? removal.row.details?.name || baseName(removal.row.file.filename) : "";
  const shownName = (filename: string) =>
    rows.find((row) => row.file.filename === filename)?.details?.name || baseName(filename);
  const cleanupList = removal ? (removeDependents ? removal.withDependents : removal.alone) : [];
  const removeCount =
    1 + (removeDependents ? (removal?.dependents.length ?? 0) : 0) + (cleanUp ? cleanupList.length : 0);

  const sourceChoice = (
    <SelectControl
      label="Content source"
      value={view}
      options={[
        { value: "added", label: "Added content" },
        { value: "included", label: "Included files" },
      ]}
      onChange={chooseView}
    />
  );
  let body;
  if (error) {
    body = (
      <EmptyState
        icon="warning"
        title={`Couldn’t load ${lower}`}
        description={error}
        action={<Button onClick={() => void reload()}>Try again</Button>}
      />
    );
  } else if (loading) {
    body = (
      <div className="content-skeleton" role="status" aria-label={`Loading ${lower}…`}>
        {Array.from({ length: 12 }, (_, index) => (
          <span key={index} className="content-skeleton-row">
            <span className="skeleton" />
            <span className="skeleton" />
          </span>
        ))}
      </div>
    );
  } else if (shown.length === 0) {
    const title = text.trim()
      ? `No matching ${lower}`
      : linked
        ? view === "included"
          ? `No ${lower} included`
          : `No extra ${lower} added`
        : kind === "datapack"
          ? `No ${lower} staged`
          : `No ${lower} installed`;
    body = (
      <>
        {/* An empty view has no table heading, yet the other view must stay within reach. */}
        {linked && <div className="content-source">{sourceChoice}</div>}
        <EmptyState
          icon="cube"
          title={title}
          description={
            linked && view === "added" && !text.trim()
              ? "Browse content or import files to add to this modpack."
              : undefined
          }
        />
      </>
    );
  } else {
    body = (
      <table className="content-table">
        <thead>
          <tr>
            <th>{linked ? sourceChoice : kind === "mod" ? "Mod" : "Pack"}</th>
            <th>Size</th>
            <th>
              {updates.length > 0 ? (
                <Button variant="primary" disabled={locked || busy.current.size > 0} onClick={() => setUpdating("all")}>
                  Update all ({updates.length})
                </Button>
              ) : (
                "Actions"
              )}
            </th>
          </tr>
        </thead>
        <ContentRows
          instance={instance.id}
          kind={kind}
          shown={shown}
          scroller={scroller}
          busy={busy.current}
          busyCount={busy.current.size}
          locked={locked}
          dirty={dirty}
          packName={packName}
          versions={modded && view === "added"}
          updates={updates}
          blocked={check?.blocked}
          onAction={onAction}
          onVersion={setUpdating}
          onUnlink={openUnlink}
        />
      </table>
    );
  }

  return (
    <div className="content-panel">
      <div className="content-toolbar">
        <SelectControl
          label="Content type"
          value={kind}
          options={KINDS.map((each) => ({ value: each, label: PROJECT_TYPE_LABELS[each] }))}
          onChange={(content) =>
            void navigate({
              to: "/instances/$instanceId",
              params: { instanceId: instance.id },
              search: { tab: "mods", content },
              replace: true,
            })
          }
        />
        <SearchField
          className="content-search"
          aria-label={`Search installed ${lower}`}
          placeholder={`Search ${lower}…`}
          value={text}
          onValueChange={setText}
        />
        <SelectControl
          label="Sort content"
          value={sort}
          options={SORTS.filter((each) => kind === "mod" || !each.modsOnly)}
          onChange={setSort}
        />
        <Button disabled={action.busy || busyReason !== null} onClick={() => void chooseImports()}>
          Import files
        </Button>
        <Link
          className="button primary"
          to="/instances/$instanceId/discover"
          params={{ instanceId: instance.id }}
          search={browse}
          onPointerEnter={() => prefetchSearch(browse)}
          onFocus={() => prefetchSearch(browse)}
        >
          Browse content
        </Link>
      </div>
      {kind === "mod" && instance.loader.kind === "vanilla" && (
        <p className="notice">Vanilla does not load mods. Select a mod loader to use them.</p>
      )}
      {kind === "datapack" && (
        <p className="notice">
          Staged here. Copy packs into a world’s datapacks folder to use them.{" "}
          <Button
            variant="text"
            onClick={() =>
              invokeCommand("open_instance_folder", { id: instance.id, kind }).catch((failure: unknown) =>
                notifyError("Couldn’t open folder", failureMessage(failure)),
              )
            }
          >
            Open folder
          </Button>
        </p>
      )}
      <div className="content-scroller" ref={scroller}>
        {body}
      </div>
      <RowTip.Host />
      <ConfirmDialog
        open={removal !== undefined}
        title={`Remove ${removalName}?`}
        cancelLabel="Cancel"
        confirmLabel={removeCount === 1 ? "Remove mod" : `Remove ${removeCount} mods`}
        description={null}
        busy={removal !== undefined && busy.current.has(removal.row.key)}
        onCancel={() => setRemoval(undefined)}
        onConfirm={() =>
          removal &&
          void change(removal.row, "remove", {
            includeDependents: removeDependents,
            dependents: removal.dependents,
            cleanup: cleanUp ? cleanupList : [],
          })
        }
      >
        {removal && removal.dependents.length > 0 && (
          <div className="removal-group">
            <p>
              {removal.dependents.length === 1 ? "This mod requires it" : "These mods require it"}, directly or through
              another mod. Removing it alone may prevent them from loading.
            </p>
            <ul>
              {removal.dependents.map((name) => (
                <li key={name}>{shownName(name)}</li>
              ))}
            </ul>
            <label className="filter-check">
              <input
                type="checkbox"
                checked={removeDependents}
                onChange={(event) => {
                  setRemoveDependents(event.target.checked);
                  setCleanUp(false);
                }}
              />
              Also remove {removal.dependents.length === 1 ? "the mod requiring it" : "the mods requiring it"}
            </label>
          </div>
        )}
        {cleanupList.length > 0 && (
          <div className="removal-group">
            <p>
              {cleanupList.length === 1
                ? "This managed dependency would no longer be required."
                : "These managed dependencies would no longer be required."}
            </p>
            <ul>
              {cleanupList.map((name) => (
                <li key={name}>{shownName(name)}</li>
              ))}
            </ul>
            <label className="filter-check">
              <input type="checkbox" checked={cleanUp} onChange={(event) => setCleanUp(event.target.checked)} />
              Also remove {cleanupList.length === 1 ? "this dependency" : "these dependencies"}
            </label>
          </div>
        )}
      </ConfirmDialog>
      {updating === "all" && (
        <ModUpdatesDialog
          instance={instance.id}
          updates={updates}
          details={Object.fromEntries(rows.map((row) => [row.file.filename, row.details]))}
          pictures={Object.fromEntries(rows.map((row) => [row.file.filename, pictureOf(row)]))}
          onClose={() => setUpdating(undefined)}
        />
      )}
      {updating && updating !== "all" && (
        <ChangeVersionDialog
          instance={instance.id}
          filename={updating.file.filename}
          details={updating.details}
          picture={pictureOf(updating)}
          onClose={() => setUpdating(undefined)}
        />
      )}
      {instance.pack && (
        <UnlinkDialog
          instance={instance}
          open={unlinking}
          onClose={() => setUnlinking(false)}
          onFailure={action.setError}
        />
      )}
      <DialogFrame
        open={importing !== undefined}
        title={`Import ${lower}`}
        onClose={() => !importing?.running && setImporting(undefined)}
      >
        {kind === "mod" && (
          <p className="muted">
            Choose mods for this instance’s Minecraft version and loader. Install their required dependencies
            separately.
          </p>
        )}
        <ul className="import-list">
          {importing?.paths.map((path) => (
            <li key={path}>{path.split(/[\\/]/).pop()}</li>
          ))}
        </ul>
        {importing?.error && <p className="error">{importing.error}</p>}
        <div className="dialog-actions">
          <Button disabled={importing?.running} onClick={() => setImporting(undefined)}>
            Cancel
          </Button>
          <Button variant="primary" disabled={importing?.running} onClick={() => void runImports()}>
            {importing?.running ? "Importing…" : "Import files"}
          </Button>
        </div>
      </DialogFrame>
    </div>
  );
}
