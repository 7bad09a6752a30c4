// Renaming and deleting a group. The shell places it while such an edit is open; it clears the edit once closed.
import { useRef, useState, type FormEvent } from "react";
import { Button } from "../../../components/Button";
import { ConfirmDialog } from "../../../components/dialogs/ConfirmDialog";
import { DialogFrame } from "../../../components/dialogs/DialogFrame";
import { TextField } from "../../../components/forms/TextField";
import { useLauncher, type GroupEdit, type InstanceGroup } from "../../../stores";
import { GROUP_NAME_LENGTH, isTakenName } from "./groupNames";

function RenameDialog({ edit, group }: { edit: GroupEdit; group: InstanceGroup }) {
  const { groups, finishEdit, setEdit } = useLauncher(({ instanceGroups }) => instanceGroups);
  const [open, setOpen] = useState(true);
  const [text, setText] = useState(group.name);
  const field = useRef<HTMLInputElement>(null);
  const duplicate = isTakenName(text, groups, group.id);
  const trimmed = text.trim();
  const unchanged = trimmed === group.name;

  function submit(event: FormEvent) {
    event.preventDefault();
    if (trimmed === "" || duplicate || unchanged) return;
    if (finishEdit(edit, text)) setOpen(false);
  }

  return (
    <DialogFrame
      open={open}
      title="Rename group"
      initialFocusRef={field}
      onClose={() => setOpen(false)}
      onClosed={() => setEdit(null)}
    >
      <form onSubmit={submit}>
        <TextField
          ref={field}
          label="Group name"
          required
          maxLength={GROUP_NAME_LENGTH}
          value={text}
          error={duplicate ? "A group with this name already exists." : undefined}
          onChange={(event) => setText(event.target.value)}
        />
        <div className="dialog-actions">
          <Button onClick={() => setOpen(false)}>Cancel</Button>
          <Button type="submit" variant="primary" disabled={trimmed === "" || duplicate || unchanged}>
            Save changes
          </Button>
        </div>
      </form>
    </DialogFrame>
  );
}

function DeleteDialog({ edit, group }: { edit: GroupEdit; group: InstanceGroup }) {
  const { finishEdit, setEdit } = useLauncher(({ instanceGroups }) => instanceGroups);
  const [open, setOpen] = useState(true);
  return (
    <ConfirmDialog
      open={open}
      title={`Delete “${group.name}”?`}
      description={group.instances.length > 0 ? "Its instances will move to Ungrouped." : "This group is empty."}
      cancelLabel="Cancel"
      confirmLabel="Delete group"
      onCancel={() => setOpen(false)}
      onConfirm={() => finishEdit(edit) && setOpen(false)}
      onClosed={() => setEdit(null)}
    />
  );
}

export function GroupEditDialog() {
  const edit = useLauncher(({ instanceGroups }) => instanceGroups.edit);
  if (edit?.kind === "rename") return <RenameDialog key={edit.group.id} edit={edit} group={edit.group} />;
  if (edit?.kind === "delete") return <DeleteDialog key={edit.group.id} edit={edit} group={edit.group} />;
  return null;
}
