import { useEffect, useEffectEvent, useRef } from "react";
import { failureMessage, invokeCommand, type Instance } from "../../bridge";
import { Alert } from "../../components/Alert";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { useBusyAction } from "../../components/useBusyAction";
import { notify } from "../../lib/notify";
import { useLauncher } from "../../stores";
import "./instanceActions.css";

interface DeleteInstanceDialogProps {
  instance: Instance;
  open: boolean;
  locked: boolean;
  onClose: () => void;
  onClosed?: () => void;
  onDeleted: () => void;
}

export function DeleteInstanceDialog({
  instance,
  open,
  locked,
  onClose,
  onClosed,
  onDeleted,
}: DeleteInstanceDialogProps) {
  const forget = useLauncher(({ instanceGroups }) => instanceGroups.forget);
  const { busy, error, setError, run } = useBusyAction();
  const deleted = useRef(false);

  async function confirm() {
    let kept = "";
    deleted.current = await run(async () => {
      try {
        await invokeCommand("delete_instance", { id: instance.id });
      } catch (failure) {
        // A deletion that drops the record but cannot remove all of the folder fails too. The next poll takes the
        // card, and this dialog with it, away: what is kept is told in a toast instead.
        const listed = await invokeCommand("instances").then(
          (instances) => instances.some(({ id }) => id === instance.id),
          () => true,
        );
        if (listed) throw failure;
        kept = failureMessage(failure);
      }
    });
    if (kept) notify(`Deleted “${instance.name}”`, { type: "warning", description: kept, duration: Infinity });
    if (deleted.current) onClose();
  }

  // Leaving its group moves the instance's card, and this dialog with it, so that waits until the dialog has closed.
  function finishDeletion() {
    if (!deleted.current) return;
    deleted.current = false;
    forget(instance.id);
    onDeleted();
  }

  // A poll can take the card away before the closing transition ends.
  const finishOnUnmount = useEffectEvent(finishDeletion);
  useEffect(() => () => finishOnUnmount(), []);

  function handleClosed() {
    setError("");
    finishDeletion();
    onClosed?.();
  }

  return (
    <ConfirmDialog
      open={open}
      title={`Delete “${instance.name}”?`}
      description="The game folder, including worlds, mods, and settings, will move to the system Trash. If that fails, the folder will be permanently deleted."
      cancelLabel="Cancel"
      confirmLabel="Delete instance"
      confirmDisabled={locked}
      busy={busy}
      onCancel={onClose}
      onConfirm={confirm}
      onClosed={handleClosed}
    >
      <p className="notice delete-instance-path">{instance.directory}</p>
      <Alert>{error}</Alert>
    </ConfirmDialog>
  );
}
