// How much disk the launcher uses, and the two clean-ups. Inspecting the disk takes a while, so the last report is
// shown at once and refreshed in the background.
import { useRef, useState } from "react";
import {
  failureText,
  invokeCommand,
  isDesktopShell,
  followEvent,
  type CleanupKind,
  type LeftoverKind,
  type StorageReport,
} from "../../bridge";
import { InstanceIcon } from "../../components/Artwork";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { SettingRow } from "../../components/forms/SettingRow";
import { formatBytes } from "../../lib/format";
import { startPoller } from "../../lib/poller";
import { SECOND } from "../../lib/time";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { useLauncher } from "../../stores";

const KINDS = {
  archives: {
    title: "Cached modpack archives",
    button: "Clear all",
    question: "Remove cached archives?",
    confirm: "Remove archives",
    item: "cached archive",
  },
  mods: {
    title: "Unused cached mods",
    button: "Clear",
    question: "Clear unused cached mods?",
    confirm: "Clear mods",
    item: "unused cached mod",
  },
} as const;

const SHOWN_INSTANCES = 5;

const LEFTOVER_KINDS: Record<LeftoverKind, string> = {
  unnamed: "No instance names it. If you moved or replaced instances.json, put back the one that lists it.",
  unstored: "Likely left by an interrupted installation.",
  deleted: "What is left of a deleted instance.",
};

const UNREADABLE_ONE =
  "This folder couldn’t be read, so its size isn’t counted and no cached file is offered for clean-up. Make it readable, or move it out of the data folder.";
const UNREADABLE_MANY =
  "These folders couldn’t be read, so their sizes aren’t counted and no cached file is offered for clean-up. Make them readable, or move them out of the data folder.";

/** The last name of a path, as the player saw the folder in the file manager. */
const lastName = (path: string) => path.slice(path.lastIndexOf("/") + 1);

/** One report for the page, and one inspection at a time: who asks while one runs shares its answer. */
const storage: { report: StorageReport | null; running: Promise<StorageReport> | null } = {
  report: null,
  running: null,
};

/** As when the page starts. */
export function forgetStorageReport(): void {
  storage.report = null;
}

function inspectStorage(): Promise<StorageReport> {
  storage.running ??= invokeCommand("storage_usage").finally(() => (storage.running = null));
  return storage.running.then((report) => (storage.report = report));
}

/** What went wrong: the last inspection, or the last clean-up, move to the trash or opening of the folder. */
type FailureSource = "report" | "action" | "open";

interface Failure {
  source: FailureSource;
  text: string;
}

interface Confirmation {
  kind: CleanupKind;
  report: StorageReport;
}

function useStorage(native: boolean) {
  const [report, setReport] = useState(storage.report);
  // The newest first. Each source holds one, so that a clean-up's failure stays in sight through the refresh that
  // follows it, and a later failure of another kind is shown beside it.
  const [failures, setFailures] = useState<Failure[]>([]);
  const fail = (source: FailureSource, text: string) =>
    setFailures((shown) => [
      ...(text ? [{ source, text }] : []),
      ...shown.filter((failure) => failure.source !== source),
    ]);
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState("");
  const newest = useRef(0);
  const cleaning = useRef(false);
  const poller = useRef<{ refresh(): void } | null>(null);

  useLiveEffect(
    (live) => {
      if (!native) return;
      if (!storage.report)
        invokeCommand("cached_storage_usage").then(
          (cached) => live() && cached && !storage.report && setReport(cached),
          () => {},
        );

      const refresh = startPoller(
        async () => {
          if (cleaning.current) return true;
          const request = ++newest.current;
          fail("report", "");
          setBusy(true);
          try {
            const fresh = await inspectStorage();
            if (live() && request === newest.current) setReport(fresh);
            return true;
          } catch (failure) {
            if (live() && request === newest.current) fail("report", failureText(failure));
            return false;
          } finally {
            if (live() && request === newest.current) setBusy(false);
          }
        },
        60 * SECOND,
        10 * SECOND,
      );
      poller.current = refresh;
      const unlisten = followEvent("download-cache-cleaned", () => refresh.refresh());
      return () => {
        refresh.stop();
        unlisten();
      };
    },
    [native],
  );

  async function clean({ kind, report: from }: Confirmation) {
    if (cleaning.current) return;
    cleaning.current = true;
    const request = ++newest.current;
    setBusy(true);
    setFailures([]);
    try {
      const { removedBytes } = await invokeCommand("cleanup_storage", { kind, candidates: from[kind].candidates });
      if (request === newest.current) setNotice(`Freed ${formatBytes(removedBytes)}.`);
    } catch (failure) {
      if (request === newest.current) fail("action", failureText(failure));
    } finally {
      cleaning.current = false;
      if (request === newest.current) setBusy(false);
    }
    // Some files may have gone before the failure.
    poller.current?.refresh();
  }

  async function trash(path: string) {
    if (cleaning.current) return;
    cleaning.current = true;
    const request = ++newest.current;
    setBusy(true);
    setFailures([]);
    let moved = false;
    try {
      await invokeCommand("trash_storage_leftover", { path });
      moved = true;
      if (request === newest.current) setNotice(`Moved ${lastName(path)} to Trash.`);
    } catch (failure) {
      if (request === newest.current) fail("action", failureText(failure));
    } finally {
      cleaning.current = false;
      if (request === newest.current) setBusy(false);
    }
    // A folder that stayed changes nothing in the report.
    if (moved) poller.current?.refresh();
  }

  function retry() {
    setFailures([]);
    poller.current?.refresh();
  }

  const errors = failures.map(({ text }) => text);
  return { report, errors, busy, notice, clean, trash, retry, openFailed: (text: string) => fail("open", text) };
}

function StatusLine({
  native,
  report,
  busy,
  errors,
  onRetry,
}: {
  native: boolean;
  report: StorageReport | null;
  busy: boolean;
  errors: string[];
  onRetry: () => void;
}) {
  if (errors.length > 0)
    return (
      <p className="storage-status error" role="alert">
        <span className="storage-failures">
          {errors.map((error, index) => (
            <span key={index}>{error}</span>
          ))}
        </span>
        <Button variant="text" onClick={onRetry}>
          Try again
        </Button>
      </p>
    );
  const text = !native
    ? "Storage usage is available in the desktop app."
    : !report
      ? "Inspecting storage…"
      : busy
        ? "Updating usage…"
        : "";
  return (
    <p className="storage-status muted" role="status">
      {text}
    </p>
  );
}

function StorageSkeleton() {
  return (
    <div className="storage-skeleton" aria-hidden>
      <div className="storage-summary">
        {[0, 1, 2].map((cell) => (
          <span key={cell} className="skeleton" />
        ))}
      </div>
      {[0, 1, 2, 3, 4].map((bar) => (
        <span key={bar} className="skeleton storage-skeleton-bar" />
      ))}
      <span className="skeleton storage-skeleton-table" />
    </div>
  );
}

function InstanceTable({ report }: { report: StorageReport }) {
  const [all, setAll] = useState(false);
  const icons = useLauncher(({ instances }) => new Map(instances.map(({ id, icon_url }) => [id, icon_url])));
  if (report.instances.length === 0) return <p className="muted">No instances yet.</p>;
  const hidden = report.instances.length - SHOWN_INSTANCES;
  const rows = all ? report.instances : report.instances.slice(0, SHOWN_INSTANCES);
  return (
    <>
      <table className="storage-table">
        <thead>
          <tr>
            <th>Instance</th>
            <th>Own files</th>
            <th>Shared files</th>
          </tr>
        </thead>
        <tbody>
          {rows.map(({ id, name, privateBytes, sharedBytes }) => (
            <tr key={id}>
              <td>
                <span className="storage-instance">
                  <InstanceIcon id={id} src={icons.get(id)} size={22} />
                  <span className="truncate">{name}</span>
                </span>
              </td>
              <td>{formatBytes(privateBytes)}</td>
              <td>{formatBytes(sharedBytes)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {hidden > 0 && (
        <Button variant="text" onClick={() => setAll(!all)}>
          {all ? "Show less" : `Show ${hidden} more ${hidden === 1 ? "element" : "elements"}`}
        </Button>
      )}
    </>
  );
}

/** Folders that no instance names, each with a way out, and the folders whose size could not be measured. */
function OutOfSight({
  report,
  disabled,
  onTrash,
}: {
  report: StorageReport;
  disabled: boolean;
  onTrash: (path: string) => void;
}) {
  if (report.leftovers.length === 0 && report.unreadable.length === 0) return null;
  return (
    <>
      {report.leftovers.length > 0 && (
        <table className="storage-table storage-leftovers">
          <thead>
            <tr>
              <th>Folder no instance uses</th>
              <th>Size</th>
              <th aria-label="Actions" />
            </tr>
          </thead>
          <tbody>
            {report.leftovers.map(({ path, kind, bytes }) => (
              <tr key={path}>
                <td>
                  <code className="truncate" title={path}>
                    {lastName(path)}
                  </code>
                  <span className="storage-leftover-note">{LEFTOVER_KINDS[kind]}</span>
                </td>
                <td>{formatBytes(bytes)}</td>
                <td>
                  <Button variant="text" disabled={disabled} onClick={() => onTrash(path)}>
                    Move to Trash
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {report.unreadable.length > 0 && (
        <div className="storage-unreadable" role="note">
          <p>{report.unreadable.length === 1 ? UNREADABLE_ONE : UNREADABLE_MANY}</p>
          <ul>
            {report.unreadable.map((path) => (
              <li key={path}>
                <code className="truncate" title={path}>
                  {path}
                </code>
              </li>
            ))}
          </ul>
        </div>
      )}
    </>
  );
}

function ReportCard({
  report,
  native,
  busy,
  onOpenFailed,
  onTrash,
}: {
  report: StorageReport | null;
  native: boolean;
  busy: boolean;
  onOpenFailed: (error: string) => void;
  onTrash: (path: string) => void;
}) {
  if (!report)
    return (
      <section className="storage-card" aria-label="Storage usage">
        <StorageSkeleton />
      </section>
    );
  const total = Math.max(report.totalBytes, 1);
  return (
    <section className="storage-card" aria-label="Storage usage">
      <dl className="storage-summary">
        <div>
          <dt>Total used</dt>
          <dd>{formatBytes(report.totalBytes)}</dd>
        </div>
        <div>
          <dt>Saved by linked files</dt>
          <dd>{formatBytes(report.sharedSavingsBytes)}</dd>
        </div>
        <div>
          <dt>Free on drive</dt>
          <dd>{formatBytes(report.availableBytes)}</dd>
        </div>
      </dl>
      <ul className="storage-breakdown">
        {Object.entries(report.categories).map(([name, bytes]) => (
          <li key={name}>
            <span>{name}</span>
            <span className="storage-size">{formatBytes(bytes)}</span>
            <span className="storage-bar">
              <span style={{ width: `${Math.min(100, (100 * bytes) / total)}%` }} />
            </span>
          </li>
        ))}
      </ul>
      <div className="storage-location">
        <code className="truncate">{report.root}</code>
        <Button
          disabled={!native}
          onClick={() =>
            invokeCommand("open_storage_folder").then(
              () => onOpenFailed(""),
              (failure) => onOpenFailed(failureText(failure)),
            )
          }
        >
          Open folder
        </Button>
      </div>
      <InstanceTable report={report} />
      <OutOfSight report={report} disabled={!native || busy} onTrash={onTrash} />
    </section>
  );
}

export function StoragePanel() {
  const native = isDesktopShell();
  const { report, errors, busy, notice, clean, trash, retry, openFailed } = useStorage(native);
  const [confirming, setConfirming] = useState<Confirmation | null>(null);

  function cleanupRow(kind: CleanupKind) {
    const labels = KINDS[kind];
    const part = report?.[kind];
    const paused = kind === "archives" && !!report?.cleanupPaused;
    const unreadable = !!report && report.unreadable.length > 0;
    const available = !!part && part.candidates.length > 0;
    return (
      <SettingRow
        title={labels.title}
        description={
          paused
            ? "Finish or remove pending pack installations to check for unused files."
            : unreadable && kind === "archives"
              ? "A folder in the data folder couldn’t be read; see below."
              : undefined
        }
      >
        <Button
          disabled={!native || busy || !available}
          onClick={() => report && !busy && available && setConfirming({ kind, report })}
        >
          {labels.button}
          {part && !paused && ` · ${formatBytes(part.bytes)}`}
        </Button>
      </SettingRow>
    );
  }

  const labels = confirming && KINDS[confirming.kind];
  const count = confirming?.report[confirming.kind].candidates.length ?? 0;
  return (
    <div className="storage-panel">
      {cleanupRow("archives")}
      {cleanupRow("mods")}
      <StatusLine native={native} report={report} busy={busy} errors={errors} onRetry={retry} />
      {notice && (
        <p className="storage-notice" role="status">
          {notice}
        </p>
      )}
      <ReportCard
        report={report}
        native={native}
        busy={busy}
        onOpenFailed={openFailed}
        onTrash={(path) => void trash(path)}
      />
      <ConfirmDialog
        open={confirming !== null}
        title={labels?.question ?? ""}
        description={
          confirming &&
          `Free ${formatBytes(confirming.report[confirming.kind].bytes)} by removing ${count} ${labels?.item}${count === 1 ? "" : "s"}.`
        }
        cancelLabel="Cancel"
        confirmLabel={labels?.confirm}
        onCancel={() => setConfirming(null)}
        onConfirm={() => {
          if (confirming) void clean(confirming);
          setConfirming(null);
        }}
      />
    </div>
  );
}
