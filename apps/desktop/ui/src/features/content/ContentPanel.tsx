// The Content tab: one content folder of an instance, with safe removal, undo, and the way to more content.
import { Link, useNavigate, useSearch } from "@tanstack/react-router";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import {
  chooseFiles,
  failureMessage,
  invokeCommand,
  isDesktopShell,
  type ContentKind,
  type Instance,
  type ModUpdate,
} from "../../bridge";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { EmptyState } from "../../components/EmptyState";
import { SelectControl } from "../../components/forms/SelectControl";
import { ScrollArea } from "../../components/ScrollArea";
import { SearchField } from "../../components/SearchField";
import { notify, notifyError } from "../../lib/notify";
import { emitPageEvent } from "../../lib/pageEvents";
import { cleanSearch, prefetchSearch, PROJECT_TYPE_LABELS } from "../../stores/catalogue";
import { readMembership } from "../../stores/membership";
import { useInstancePage } from "../instance/useInstanceEditor";
import {
  baseName,
  cleanupCandidates,
  dependentsOf,
  filterAndSort,
  rowsOf,
  type ContentRow,
  type ContentSort,
} from "./contentRows";
import { ChangeVersionDialog, ModUpdatesDialog } from "../mod-updates/ModUpdateDialogs";
import { useModUpdates } from "../mod-updates/useModUpdates";
import { UnlinkDialog } from "../modpack/UnlinkDialog";
import { artworkKey, contentArtwork } from "./artwork/contentArtwork";
import { ContentTableBody, rowArtwork } from "./ContentTableBody";
import type { RowAction } from "./ContentRowView";
import { RowTip } from "./RowTip";
import { useListing } from "./useListing";
import "./content.css";

const KINDS: ContentKind[] = ["mod", "resourcepack", "datapack", "shader"];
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

const NO_UPDATES: ModUpdate[] = [];

function browseSearch(instance: Pick<Instance, "game_version" | "loader">, kind: ContentKind) {
  const loaders = kind === "mod" && instance.loader.kind !== "vanilla" ? [instance.loader.kind] : [];
  return cleanSearch({ type: kind, game: instance.game_version, loaders });
}

export function ContentPanel({ active = true }: { active?: boolean }) {
  const { instance, locked, action, dirty, busyReason } = useInstancePage();
  const kind: ContentKind = useSearch({ from: "/instances/$instanceId", select: ({ content }) => content ?? "mod" });
  const navigate = useNavigate();
  const linked = Boolean(instance.pack);
  const [view, setView] = useState<"added" | "included">("added");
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
      onChange={setView}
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
        <ContentTableBody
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
      <ScrollArea className="content-scroller" viewportRef={scroller}>
        {body}
      </ScrollArea>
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
