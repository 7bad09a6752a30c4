// How much disk the launcher uses, and the two clean-ups. Inspecting the disk takes a while, so the last report is
// shown at once and refreshed in the background.
import { useRef, useState } from "react";
import {
  failureText,
  invokeCommand,
  isDesktopShell,
  followEvent,
  type CleanupKind,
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

interface Confirmation {
  kind: CleanupKind;
  report: StorageReport;
}

function useStorage(native: boolean) {
  const [report, setReport] = useState(storage.report);
  const [error, setError] = useState("");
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
          setError("");
          setBusy(true);
          try {
            const fresh = await inspectStorage();
            if (live() && request === newest.current) setReport(fresh);
            return true;
          } catch (failure) {
            if (live() && request === newest.current) setError(failureText(failure));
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
    setError("");
    try {
      const { removedBytes } = await invokeCommand("cleanup_storage", { kind, candidates: from[kind].candidates });
      if (request === newest.current) setNotice(`Freed ${formatBytes(removedBytes)}.`);
    } catch (failure) {
      if (request === newest.current) setError(failureText(failure));
    } finally {
      cleaning.current = false;
      if (request === newest.current) setBusy(false);
    }
    poller.current?.refresh();
  }

  return { report, error, busy, notice, clean, retry: () => poller.current?.refresh() };
}

function StatusLine({
  native,
  report,
  busy,
  error,
  onRetry,
}: {
  native: boolean;
  report: StorageReport | null;
  busy: boolean;
  error: string;
  onRetry: () => void;
}) {
  if (error)
    return (
      <p className="storage-status error" role="alert">
        {error}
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

function ReportCard({
  report,
  native,
  onOpenFailed,
}: {
  report: StorageReport | null;
  native: boolean;
  onOpenFailed: (error: string) => void;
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
    </section>
  );
}

export function StoragePanel() {
  const native = isDesktopShell();
  const { report, error, busy, notice, clean, retry } = useStorage(native);
  const [openError, setOpenError] = useState("");
  const [confirming, setConfirming] = useState<Confirmation | null>(null);

  function cleanupRow(kind: CleanupKind) {
    const labels = KINDS[kind];
    const part = report?.[kind];
    const paused = kind === "archives" && !!report?.cleanupPaused;
    const available = !!part && part.candidates.length > 0;
    return (
      <SettingRow
        title={labels.title}
        description={paused ? "Finish or remove pending pack installations to check for unused files." : undefined}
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

  const shownError = error || openError;
  const labels = confirming && KINDS[confirming.kind];
  const count = confirming?.report[confirming.kind].candidates.length ?? 0;
  return (
    <div className="storage-panel">
      {cleanupRow("archives")}
      {cleanupRow("mods")}
      <StatusLine
        native={native}
        report={report}
        busy={busy}
        error={shownError}
        onRetry={() => {
          setOpenError("");
          retry();
        }}
      />
      {notice && (
        <p className="storage-notice" role="status">
          {notice}
        </p>
      )}
      <ReportCard report={report} native={native} onOpenFailed={setOpenError} />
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
