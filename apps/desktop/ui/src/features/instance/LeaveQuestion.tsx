import { useLeaveGuard } from "../../app/useLeaveGuard";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";

export function LeaveQuestion({ dirty }: { dirty: boolean }) {
  const { status, proceed, reset } = useLeaveGuard(dirty);
  return (
    <ConfirmDialog
      open={status === "blocked"}
      title="Leave without saving?"
      description="Your changes to this instance haven’t been saved."
      onCancel={() => reset?.()}
      onConfirm={() => proceed?.()}
    />
  );
}
