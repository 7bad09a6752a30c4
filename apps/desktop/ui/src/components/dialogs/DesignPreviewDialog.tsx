// Says, in the design preview, why an action that needs the desktop program did nothing.
import { Button } from "../Button";
import { DialogFrame } from "./DialogFrame";

export function DesignPreviewDialog({
  open,
  description,
  onClose,
}: {
  open: boolean;
  description: string;
  onClose: () => void;
}) {
  return (
    <DialogFrame open={open} title="Design preview" description={description} onClose={onClose}>
      <div className="dialog-actions">
        <Button onClick={onClose}>Done</Button>
      </div>
    </DialogFrame>
  );
}
