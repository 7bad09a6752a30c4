// The modal dialog of every screen. Its owner holds `open`, so a request to close is refused by leaving that as it is.
import { Dialog } from "@base-ui/react/dialog";
import type { ReactNode, RefObject } from "react";
import { classNames } from "../classNames";
import { ActionIcon } from "../icons/ActionIcon";
import "./dialogs.css";

interface DialogFrameProps {
  open: boolean;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  /** Called for every request to close; `false` refuses it. */
  onClose: () => boolean | void;
  /** Called once the closing transition has finished. */
  onClosed?: () => void;
  initialFocusRef?: RefObject<HTMLElement | null>;
  closeLabel?: string;
  className?: string;
}

/** What a dialog acts on, at its top: its picture, its name and a line about it. */
export function DialogSummary({ picture, name, detail }: { picture: ReactNode; name: ReactNode; detail?: ReactNode }) {
  return (
    <div className="dialog-summary">
      {picture}
      <div>
        <strong>{name}</strong>
        {detail && <span className="muted">{detail}</span>}
      </div>
    </div>
  );
}

export function DialogFrame({
  open,
  title,
  description,
  children,
  onClose,
  onClosed,
  initialFocusRef,
  closeLabel = "Close dialog",
  className,
}: DialogFrameProps) {
  return (
    <Dialog.Root
      open={open}
      onOpenChange={(next, details) => {
        if (!next && onClose() === false) details.cancel();
      }}
      onOpenChangeComplete={(next) => {
        if (!next) onClosed?.();
      }}
    >
      <Dialog.Portal>
        <Dialog.Backdrop className="dialog-backdrop" forceRender />
        <Dialog.Popup className={classNames("dialog", className)} initialFocus={initialFocusRef}>
          <div className="dialog-heading">
            <Dialog.Title>{title}</Dialog.Title>
            <Dialog.Close className="icon-button close-button" aria-label={closeLabel}>
              <ActionIcon name="close" />
            </Dialog.Close>
          </div>
          {description && <Dialog.Description className="dialog-description">{description}</Dialog.Description>}
          {children}
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
