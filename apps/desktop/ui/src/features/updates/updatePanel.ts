/** What the update section of the launcher settings shows: pure, so that the wording of every phase is one table. */
import type { Settings, UpdateChannel, UpdatePhase, UpdateStatus } from "../../bridge";
import type { SelectOption } from "../../components/forms/SelectField";

const STATUS_LINES: Record<UpdatePhase, (version: string) => string> = {
  disabled: () => "Automatic updates are not enabled for this development build.",
  current: () => "You’re up to date.",
  available: (version) => `Project Velmor ${version} is available to download.`,
  checking: () => "Checking for updates…",
  downloading: (version) => `Downloading Project Velmor ${version}…`,
  ready: (version) => `Project Velmor ${version} is ready to install.`,
  installing: () => "Installing the update and restarting…",
  error: () => "Couldn’t get the latest update. We’ll try again automatically.",
};

/** Phases in which asking for a check would do nothing. */
const CHECK_IDLE: readonly UpdatePhase[] = ["disabled", "checking", "downloading", "ready", "installing"];

interface UpdatePanelView {
  statusLine: string;
  canCheck: boolean;
  action: "download" | "install" | "retry" | null;
  showProgress: boolean;
  /** Why "Restart to update" waits, while it must. */
  blockReason: string | null;
}

export function updatePanelView(
  status: UpdateStatus | null,
  inDesktop: boolean,
  blockReason: string | undefined,
): UpdatePanelView {
  if (!inDesktop || !status) {
    const statusLine = inDesktop ? "Loading update status…" : "Updates are available in the desktop app.";
    return { statusLine, canCheck: false, action: null, showProgress: false, blockReason: null };
  }
  const { phase } = status;
  const actions: Partial<Record<UpdatePhase, UpdatePanelView["action"]>> = {
    available: "download",
    ready: "install",
    error: "retry",
  };
  return {
    statusLine: STATUS_LINES[phase](status.version ?? ""),
    canCheck: !CHECK_IDLE.includes(phase),
    action: actions[phase] ?? null,
    showProgress: phase === "downloading",
    blockReason: phase === "ready" ? (blockReason ?? null) : null,
  };
}

/** Stable is listed but not yet offered; Development only to an account that may use it, or while it is saved. */
export function updateChannelOptions(saved: UpdateChannel, developmentAllowed: boolean): SelectOption<UpdateChannel>[] {
  const options: SelectOption<UpdateChannel>[] = [
    { value: "stable", label: "Stable · not published yet", disabled: true },
    { value: "preview", label: "Preview" },
  ];
  if (developmentAllowed || saved === "development") {
    options.push({ value: "development", label: "Development", disabled: !developmentAllowed });
  }
  return options;
}

/** Whether saving `working` over `saved` starts the self-update afresh, so that the page should check at once. */
export function changesUpdatePreferences(saved: Settings, working: Settings): boolean {
  return (
    saved.updateChannel !== working.updateChannel || saved.automaticUpdateDownloads !== working.automaticUpdateDownloads
  );
}
