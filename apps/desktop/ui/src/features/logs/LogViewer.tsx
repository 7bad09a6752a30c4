// An instance's game output, live or from a saved file, with its filters. The instance page's Logs tab and the log
// window show the same viewer.
import { useRef, useState } from "react";
import { isDesktopShell, type RunStatus } from "../../bridge";
import { Button } from "../../components/Button";
import { SearchableSelect } from "../../components/forms/SearchableSelect";
import { SearchField } from "../../components/SearchField";
import { isKeyboardNavigating, prefersReducedMotion } from "../../lib/motion";
import type { ChosenLevel, EntryList } from "./logEntries";
import { LogRegion } from "./LogRegion";
import { ShareLog } from "./ShareLog";
import { useFilteredEntries } from "./useFilteredEntries";
import { useLogView, type LogView } from "./useLogView";
import "./logs.css";

const LIVE = "";
const LEVEL_BUTTONS: [ChosenLevel, string][] = [
  ["error", "Error"],
  ["warn", "Warn"],
  ["info", "Info"],
];

function LevelFilter({
  levels,
  onChange,
}: {
  levels: ReadonlySet<ChosenLevel>;
  onChange(levels: Set<ChosenLevel>): void;
}) {
  function toggle(level: ChosenLevel) {
    const next = new Set(levels);
    if (!next.delete(level)) next.add(level);
    onChange(next);
  }
  return (
    <div className="log-levels" role="group" aria-label="Log level">
      <button type="button" aria-pressed={levels.size === 0} onClick={() => onChange(new Set())}>
        All
      </button>
      {LEVEL_BUTTONS.map(([level, label]) => (
        <button
          key={level}
          type="button"
          data-level={level}
          aria-pressed={levels.has(level)}
          onClick={() => toggle(level)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

function emptyText(view: LogView, filtered: boolean): string {
  if (view.loading) return "Loading log…";
  if (view.error) return "Couldn’t load log.";
  if (filtered) return "No matching logs.";
  return view.grouped ? "No output yet." : "This log is empty.";
}

function sameView(a: LogView, b: LogView): boolean {
  return a.key === b.key && a.entries === b.entries && a.error === b.error && a.truncated === b.truncated;
}

/**
 * The view that is on screen: a new one takes over only once it has loaded, and then slides in while the one it
 * replaces slides out above it.
 */
function useShownView(view: LogView, active: boolean) {
  const [ready, setReady] = useState(view);
  const [entering, setEntering] = useState(false);
  const [leaving, setLeaving] = useState<LogView | null>(null);
  if (!view.loading && !sameView(ready, view)) {
    if (ready.key !== view.key) {
      const animated = active && !prefersReducedMotion() && !isKeyboardNavigating();
      setEntering(animated);
      setLeaving(animated && ready.entries.length > 0 ? ready : null);
    }
    setReady(view);
  }
  const shown = view.loading && ready.key !== view.key ? ready : view;
  return { view: shown, entering, leaving: leaving?.key === shown.key ? null : leaving, left: () => setLeaving(null) };
}

/**
 * What the views shown last showed, by key, so that the one that slides out leaves as the player last saw it: it is
 * inert, and filtering it again would look through a long log at once. Gives what the view with `leavingKey` showed.
 */
function useLastShown(key: string, entries: EntryList, leavingKey: string | undefined): EntryList | null {
  const shown = useRef<[string, EntryList][]>([]);
  if (shown.current[0]?.[0] !== key || shown.current[0][1] !== entries)
    shown.current = [[key, entries], ...shown.current.filter(([held]) => held !== key).slice(0, 1)];
  return shown.current.find(([held]) => held === leavingKey)?.[1] ?? null;
}

interface LogViewerProps {
  instanceId: string;
  status: RunStatus | undefined;
  active: boolean;
}

export function LogViewer({ instanceId, status, active }: LogViewerProps) {
  const native = isDesktopShell();
  const logs = useLogView({ instanceId, status, active, native });
  const [search, setSearch] = useState("");
  const [levels, setLevels] = useState<ReadonlySet<ChosenLevel>>(new Set());
  const { view, entering, leaving, left } = useShownView(logs.view, active);
  const { shown: entries, stepping } = useFilteredEntries(view.entries, search, levels);
  const leavingEntries = useLastShown(view.key, entries, leaving?.key);
  const filtered = view.entries.length > 0;

  const options = [{ value: LIVE, label: "Live Log" }, ...logs.files.map((name) => ({ value: name, label: name }))];
  const sourceKey = `${instanceId}:${JSON.stringify(logs.view.source)}:${logs.view.key}`;

  return (
    <div className="log-viewer">
      <div className="log-toolbar">
        <SearchField
          className="log-search"
          aria-label="Search logs"
          placeholder="Search logs…"
          value={search}
          onValueChange={setSearch}
        />
        <SearchableSelect
          label="Log source"
          value={logs.chosen ?? LIVE}
          options={options}
          onChange={(value) => logs.choose(value === LIVE ? null : value)}
        />
        <ShareLog
          key={sourceKey}
          instanceId={instanceId}
          source={logs.view.source}
          disabled={!native || logs.view.entries.length === 0}
        />
      </div>
      {logs.error && (
        <div className="log-notice" role="alert">
          <span>{logs.error}</span>
          <Button variant="text" onClick={logs.retry}>
            Retry
          </Button>
        </div>
      )}
      {view.truncated && <p className="log-notice muted">Showing the last 5,000 lines.</p>}
      <LevelFilter levels={levels} onChange={setLevels} />
      <div className="log-stage">
        {/* Keyed as it was while shown, so that it leaves from where the player was reading. */}
        {leaving && leavingEntries && (
          <LogRegion
            key={leaving.key}
            entries={leavingEntries}
            grouped={leaving.grouped}
            empty={null}
            entering={false}
            onLeft={left}
          />
        )}
        <LogRegion
          key={view.key}
          entries={entries}
          grouped={view.grouped}
          empty={stepping && entries.length === 0 ? null : emptyText(view, filtered)}
          entering={entering}
          busy={view.filling || stepping}
          onEndInSight={logs.endInSight}
        />
      </div>
    </div>
  );
}
