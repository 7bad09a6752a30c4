// A question that must be answered before something is lost. The safe answer has the focus.
import { AlertDialog } from "@base-ui/react/alert-dialog";
import { useRef, type ReactNode } from "react";
import { Button } from "../Button";
import "./dialogs.css";

interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  description: ReactNode;
  /** Details between the description and the buttons. */
  children?: ReactNode;
  cancelLabel?: string;
  confirmLabel?: string;
  confirmDisabled?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
  onClosed?: () => void;
  busy?: boolean;
}

export function ConfirmDialog({
  open,
  title,
  description,
  children,
  cancelLabel = "Keep editing",
  confirmLabel = "Discard changes",
  confirmDisabled = false,
  onCancel,
  onConfirm,
  onClosed,
  busy = false,
}: ConfirmDialogProps) {
  const cancel = useRef<HTMLButtonElement>(null);

  function handleOpenChange(next: boolean, details: AlertDialog.Root.ChangeEventDetails) {
    if (busy) details.cancel();
    else if (!next) onCancel();
  }

  return (
    <AlertDialog.Root
      open={open}
      onOpenChange={handleOpenChange}
      onOpenChangeComplete={(next) => {
        if (!next) onClosed?.();
      }}
    >
      <AlertDialog.Portal>
        <AlertDialog.Backdrop className="dialog-backdrop confirm-backdrop" forceRender />
        <AlertDialog.Popup className="dialog confirm-alert" initialFocus={cancel}>
          <div className="dialog-heading">
            <AlertDialog.Title>{title}</AlertDialog.Title>
          </div>
          <AlertDialog.Description className="dialog-description">{description}</AlertDialog.Description>
          {children}
          <div className="dialog-actions">
            <Button ref={cancel} disabled={busy} onClick={onCancel}>
              {cancelLabel}
            </Button>
            <Button variant="danger" disabled={busy || confirmDisabled} onClick={onConfirm}>
              {confirmLabel}
            </Button>
          </div>
        </AlertDialog.Popup>
      </AlertDialog.Portal>
    </AlertDialog.Root>
  );
}
