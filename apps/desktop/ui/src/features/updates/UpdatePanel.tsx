// The launcher's own update, as the settings show it: the running version, where the update stands, and its actions.
import { isDesktopShell } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button } from "../../components/Button";
import { Disclosure } from "../../components/Disclosure";
import { useLauncher } from "../../stores";
import { restartBlockReason } from "./restartBlockReason";
import { updatePanelView } from "./updatePanel";
import "./updates.css";

export function UpdatePanel() {
  const { status, error, check, download, install, retry } = useLauncher(({ updates }) => updates);
  const blockReason = useLauncher(restartBlockReason);
  const view = updatePanelView(status, isDesktopShell(), blockReason);
  const actions = {
    download: { label: "Download update", run: download },
    install: { label: "Restart to update", run: install },
    retry: { label: "Retry", run: retry },
  };
  const action = view.action && actions[view.action];

  return (
    <div className="update-panel">
      {status && <p className="update-version">Version {status.currentVersion}</p>}
      <p role="status">{view.statusLine}</p>
      {view.showProgress && status && (
        <progress
          aria-label="Launcher update download"
          {...(status.total ? { value: status.downloaded, max: status.total } : {})}
        />
      )}
      <div className="update-actions">
        <Button disabled={!view.canCheck} onClick={() => void check()}>
          Check for updates
        </Button>
        {action && (
          <Button variant="primary" disabled={view.blockReason !== null} onClick={() => void action.run()}>
            {action.label}
          </Button>
        )}
      </div>
      {view.blockReason && <p className="muted">{view.blockReason}</p>}
      {status?.notes && (
        <Disclosure title="What’s new">
          <p className="release-notes">{status.notes}</p>
        </Disclosure>
      )}
      <Alert>{error}</Alert>
    </div>
  );
}
