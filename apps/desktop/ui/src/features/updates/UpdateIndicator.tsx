// Appears in the top bar while there is a launcher update to act on.
import { useId } from "react";
import type { UpdatePhase, UpdateStatus } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button, IconButton } from "../../components/Button";
import { ContentCrossfade } from "../../components/Crossfade";
import { Disclosure } from "../../components/Disclosure";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { Popover } from "../../components/menus/Popover";
import { useLauncher } from "../../stores";
import { restartBlockReason } from "./restartBlockReason";
import "./updates.css";

interface Wording {
  label: string;
  action: string;
}

const WORDING: Partial<Record<UpdatePhase, Wording>> = {
  available: { label: "Update available", action: "Download update" },
  downloading: { label: "Downloading update", action: "Downloading…" },
  ready: { label: "Update ready", action: "Restart to update" },
  installing: { label: "Restarting…", action: "Restarting…" },
};

function UpdateNotice({ status, label, action }: Wording & { status: UpdateStatus }) {
  const { phase, version, downloaded, total, notes } = status;
  const { error, download, install } = useLauncher(({ updates }) => updates);
  const blockReason = useLauncher((launcher) => (phase === "ready" ? restartBlockReason(launcher) : undefined));
  const reasonId = useId();
  return (
    <>
      <div className="update-heading">
        <span className="update-glyph">
          <ActionIcon name="download" size={18} />
        </span>
        <div>
          <h3>
            <ContentCrossfade value={label}>{label}</ContentCrossfade>
          </h3>
          <span className="muted">Version {version}</span>
        </div>
      </div>
      {phase === "downloading" && (
        <progress aria-label="Update download progress" {...(total ? { value: downloaded, max: total } : {})} />
      )}
      {blockReason && (
        <p id={reasonId} className="muted">
          {blockReason}
        </p>
      )}
      <Button
        variant="primary"
        aria-describedby={blockReason && reasonId}
        disabled={phase === "downloading" || phase === "installing" || blockReason !== undefined}
        onClick={() => (phase === "ready" ? install() : download())}
      >
        <ActionIcon name={phase === "ready" || phase === "installing" ? "restart" : "download"} size={14} />
        {action}
      </Button>
      <Alert>{error}</Alert>
      {notes && (
        <Disclosure title="What’s new">
          <p className="release-notes">{notes}</p>
        </Disclosure>
      )}
    </>
  );
}

export function UpdateIndicator() {
  const status = useLauncher(({ updates }) => updates.status);
  const wording = status && WORDING[status.phase];
  if (!wording) return null;
  return (
    <>
      <span className="sr-only" role="status">
        {wording.label}
      </span>
      <Popover
        title="Launcher update"
        className="update-notice"
        trigger={
          <IconButton className="update-indicator" aria-label={wording.label} tooltip>
            <ActionIcon name="download" />
          </IconButton>
        }
      >
        <UpdateNotice status={status} {...wording} />
      </Popover>
    </>
  );
}
