// Uploads the log being shown to the log-paste service and hands out the link. The sign-in token never leaves with
// it: the program cuts it from what it uploads.
import { useState } from "react";
import { failureText, invokeCommand, type LogSource } from "../../bridge";
import { Button } from "../../components/Button";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { Tooltip } from "../../components/Tooltip";
import { HOSTS } from "../../lib/hosts";

type Sharing = { phase: "idle" | "sharing" } | { phase: "shared"; link: string } | { phase: "failed"; error: string };

function SharedLink({ link }: { link: string }) {
  const [copied, setCopied] = useState<boolean>();
  async function copy() {
    try {
      await navigator.clipboard.writeText(link);
      setCopied(true);
    } catch {
      setCopied(false);
    }
  }
  return (
    <>
      <div className="share-link-row">
        <label className="text-field">
          <span>Share link</span>
          <input readOnly value={link} onFocus={(event) => event.currentTarget.select()} />
        </label>
        <Button variant="primary" onClick={() => void copy()}>
          <ActionIcon name={copied ? "check" : "copy"} size={14} />
          {copied ? "Copied" : "Copy link"}
        </Button>
      </div>
      <p className="sr-only" role="status">
        {copied && "Link copied"}
      </p>
      {copied === false && <p className="muted">Select the link and copy it manually.</p>}
    </>
  );
}

interface ShareLogProps {
  instanceId: string;
  /** None while there is nothing sound to share. */
  source: LogSource | null;
  disabled: boolean;
}

/** Its owner gives it a key of the instance and the source, so that another log starts it afresh. */
export function ShareLog({ instanceId, source, disabled }: ShareLogProps) {
  const [sharing, setSharing] = useState<Sharing>({ phase: "idle" });
  const [open, setOpen] = useState(false);

  async function share() {
    if (!source) return;
    setSharing({ phase: "sharing" });
    try {
      setSharing({ phase: "shared", link: await invokeCommand("share_log", { id: instanceId, source }) });
    } catch (failure) {
      setSharing({ phase: "failed", error: failureText(failure) });
    }
    setOpen(true);
  }

  const busy = sharing.phase === "sharing";
  return (
    <>
      <Tooltip content={`Upload this log to ${HOSTS.log_paste_pages}`}>
        <Button disabled={disabled || !source || busy} onClick={() => void share()}>
          <ActionIcon name="share" size={14} />
          {busy ? "Sharing…" : "Share log"}
        </Button>
      </Tooltip>
      <DialogFrame
        open={open}
        title={sharing.phase === "failed" ? "Couldn’t share log" : "Log shared"}
        onClose={() => setOpen(false)}
        className="share-log-dialog"
      >
        {sharing.phase === "shared" && <SharedLink link={sharing.link} />}
        {sharing.phase === "failed" && (
          <>
            <p className="error" role="alert">
              {sharing.error}
            </p>
            <div className="dialog-actions">
              <Button onClick={() => setOpen(false)}>Close</Button>
              <Button
                variant="primary"
                onClick={() => {
                  // The dialog comes back with the new outcome; meanwhile the share button says it is at work.
                  setOpen(false);
                  void share();
                }}
              >
                Retry
              </Button>
            </div>
          </>
        )}
      </DialogFrame>
    </>
  );
}
