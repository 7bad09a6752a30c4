// A new instance needs only a name and a release; everything else is chosen on its settings tab, which opens next.
import { useNavigate } from "@tanstack/react-router";
import { useRef, useState, type SubmitEvent } from "react";
import { invokeCommand } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/dialogs/ConfirmDialog";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { TextField } from "../../components/forms/TextField";
import { useBusyAction } from "../../components/useBusyAction";
import { useLauncher } from "../../stores";
import { GameVersionSelect, releaseIds } from "./GameVersionSelect";
import "./createInstance.css";

/** An empty version stands for the latest release. */
const EMPTY_DRAFT = { name: "", version: "" };

export function CreateInstanceDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const navigate = useNavigate();
  const { native, catalog, upsert } = useLauncher(({ native, catalog, upsert }) => ({ native, catalog, upsert }));
  const { busy, error, setError, run } = useBusyAction();
  const [draft, setDraft] = useState(EMPTY_DRAFT);
  const [confirming, setConfirming] = useState(false);
  const createdId = useRef<string>(undefined);
  const nameField = useRef<HTMLInputElement>(null);

  const releases = releaseIds(catalog.versions);
  const latest = releases[0] ?? "";
  const name = draft.name.trim();
  const gameVersion = draft.version || latest;
  const canCreate = !busy && name !== "" && releases.includes(gameVersion);

  function create(event: SubmitEvent) {
    event.preventDefault();
    if (!canCreate || createdId.current) return;
    void run(async () => {
      const instance = await invokeCommand("create_instance", { name, gameVersion });
      upsert(instance);
      createdId.current = instance.id;
      onClose();
    });
  }

  function requestClose(): boolean {
    if (busy) return false;
    const dirty = name !== "" || gameVersion !== latest;
    if (dirty) setConfirming(true);
    else onClose();
    return !dirty;
  }

  function discard() {
    setConfirming(false);
    onClose();
  }

  function finish() {
    const instanceId = createdId.current;
    createdId.current = undefined;
    setDraft(EMPTY_DRAFT);
    setError("");
    if (instanceId)
      void navigate({ to: "/instances/$instanceId", params: { instanceId }, search: { tab: "settings" } });
  }

  return (
    <DialogFrame
      open={open}
      className="create-instance"
      title="Create an instance"
      initialFocusRef={nameField}
      onClose={requestClose}
      onClosed={finish}
    >
      {native ? (
        <form onSubmit={create}>
          <TextField
            ref={nameField}
            label="Instance name"
            placeholder="e.g. Survival"
            required
            disabled={busy}
            value={draft.name}
            onChange={(event) => setDraft({ ...draft, name: event.target.value })}
          />
          <GameVersionSelect
            versions={catalog.versions}
            loading={catalog.loading}
            disabled={busy}
            value={gameVersion}
            onChange={(version) => setDraft({ ...draft, version })}
          />
          <Alert>{error}</Alert>
          <Button variant="primary" type="submit" disabled={!canCreate}>
            {busy ? "Creating…" : "Create instance"}
          </Button>
          <Alert>{catalog.error}</Alert>
        </form>
      ) : (
        <p className="notice">Open the desktop app to create an instance.</p>
      )}
      <ConfirmDialog
        open={confirming}
        title="Discard this instance draft?"
        description="Your new instance hasn’t been created."
        onCancel={() => setConfirming(false)}
        onConfirm={discard}
      />
    </DialogFrame>
  );
}
