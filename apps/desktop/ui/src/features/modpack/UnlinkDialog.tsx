// Unlinking an instance from its modpack: permanent, so it is asked once more.
import { useState } from "react";
import { failureMessage, invokeCommand, type Instance } from "../../bridge";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { emitPageEvent } from "../../lib/pageEvents";
import { useLauncher } from "../../stores";

interface UnlinkDialogProps {
  instance: Instance;
  open: boolean;
  onClose: () => void;
  /** The instance page shows a failure in its own error line. */
  onFailure: (text: string) => void;
}

export function UnlinkDialog({ instance, open, onClose, onFailure }: UnlinkDialogProps) {
  const { upsert, setPlan } = useLauncher(({ upsert, setPlan }) => ({ upsert, setPlan }));
  const [running, setRunning] = useState(false);

  async function unlink() {
    setRunning(true);
    try {
      const updated = await invokeCommand("unlink_modpack", { id: instance.id });
      upsert(updated);
      setPlan(instance.id, null);
      onClose();
      emitPageEvent("velmor-mods-changed", instance.id);
    } catch (failure) {
      onClose();
      onFailure(failureMessage(failure));
    } finally {
      setRunning(false);
    }
  }

  return (
    <ConfirmDialog
      open={open}
      title="Unlink this modpack?"
      description={`Unlinking is permanent. ${instance.name} becomes a regular instance and can no longer receive modpack updates.`}
      cancelLabel="Cancel"
      confirmLabel="Unlink modpack"
      busy={running}
      onCancel={() => !running && onClose()}
      onConfirm={() => void unlink()}
    >
      <p>
        You keep your <strong>worlds and installed files</strong>. You can edit the bundled content and change the
        loader settings.
      </p>
    </ConfirmDialog>
  );
}
