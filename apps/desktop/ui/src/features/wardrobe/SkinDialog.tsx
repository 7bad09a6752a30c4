// Adds a skin to the library from a file or a player's name, edits one, or replaces its picture. Every step checks that
// the dialog is still on the same errand, so a lookup that answers after the dialog closed changes nothing.
import { useRef, useState, type FormEvent } from "react";
import { failureMessage, invokeCommand, type SkinModel } from "../../bridge";
import { Button } from "../../components/Button";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { SelectControl } from "../../components/forms/SelectControl";
import { TextField } from "../../components/forms/TextField";
import {
  checkSkinPng,
  fetchSkinPng,
  pngBytes,
  saveSkin,
  type SavedSkin,
  type SkinFile,
} from "../../stores/skinLibrary";
import { isLegacyPng, nameOfFile } from "./wardrobeState";

export type DialogMode = { kind: "add" } | { kind: "edit"; skin: SavedSkin } | { kind: "replace"; skin: SavedSkin };
type ModelChoice = "auto" | SkinModel;

interface SkinDialogProps {
  mode: DialogMode;
  open: boolean;
  /** For "add": the model of what the account wears, the usual choice for a new file. */
  wornModel?: SkinModel;
  onClose: () => void;
  onClosed: () => void;
  onSaved: (record: SavedSkin) => void;
}

const TITLES = { add: "Add skin", edit: "Edit skin", replace: "Replace skin" };
const SUBMITS = { add: "Add skin", edit: "Save changes", replace: "Replace skin" };

export function SkinDialog({ mode, open, wornModel, onClose, onClosed, onSaved }: SkinDialogProps) {
  const edited = mode.kind === "add" ? undefined : mode.skin;
  const [file, setFile] = useState<SkinFile | null>(null);
  const [name, setName] = useState(mode.kind === "edit" ? mode.skin.name : "");
  const [model, setModel] = useState<ModelChoice>(mode.kind === "edit" ? mode.skin.model : "auto");
  const [locked, setLocked] = useState(mode.kind === "edit" && isLegacyPng(pngBytes(mode.skin)));
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const errand = useRef(0);
  const input = useRef<HTMLInputElement>(null);
  const nameField = useRef<HTMLInputElement>(null);

  const byUsername = mode.kind !== "edit" && file === null;
  const replacingWithFile = mode.kind === "replace" && file !== null;
  const canSubmit = !busy && (name.trim() !== "" || replacingWithFile);

  /** Starts an errand and answers whether a later step still belongs to it. */
  function begin(): () => boolean {
    const mine = ++errand.current;
    setBusy(true);
    setError("");
    return () => mine === errand.current;
  }

  function close() {
    errand.current += 1;
    setBusy(false);
    onClose();
  }

  async function chooseFile(chosen: File) {
    const current = begin();
    try {
      const accepted = await checkSkinPng(chosen);
      if (!current()) return;
      setFile(accepted);
      setName(nameOfFile(accepted.name));
      setLocked(accepted.legacy);
      const usual = (mode.kind === "replace" ? mode.skin.model : wornModel) ?? "classic";
      setModel(accepted.legacy ? "classic" : model === "auto" ? usual : model);
    } catch (failure) {
      if (current()) setError(failureMessage(failure) || "Choose a valid skin PNG.");
    } finally {
      if (current()) setBusy(false);
    }
  }

  function useUsername() {
    setFile(null);
    setName("");
    setModel("auto");
    setLocked(false);
    setError("");
  }

  async function save(): Promise<SavedSkin | undefined> {
    const current = begin();
    const keptName = mode.kind === "replace" ? mode.skin.name : name;
    if (mode.kind === "edit") {
      const chosen = model === "auto" ? mode.skin.model : model;
      return saveSkin(name, { ...mode.skin, model: chosen }, pngBytes(mode.skin), mode.skin);
    }
    if (file) {
      const chosen = model === "slim" ? "slim" : "classic";
      return saveSkin(keptName, { model: chosen, url: file.url }, file.bytes, edited);
    }
    const published = await invokeCommand("lookup_skin", { username: name.trim() });
    if (!current()) return undefined;
    const fetched = await fetchSkinPng(published, name.trim());
    if (!current()) return undefined;
    if (fetched.legacy && model === "slim") throw new Error("This legacy skin supports only the Classic model.");
    const chosen = model === "auto" ? published.model : model;
    return saveSkin(keptName, { model: chosen, url: fetched.url }, fetched.bytes, edited);
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!canSubmit) return;
    const mine = errand.current + 1;
    try {
      const record = await save();
      if (record && mine === errand.current) {
        setBusy(false);
        onSaved(record);
      }
    } catch (failure) {
      if (mine === errand.current) {
        setError(failureMessage(failure));
        setBusy(false);
      }
    }
  }

  const modelOptions = byUsername
    ? [
        { value: "auto" as const, label: "Use player’s model" },
        { value: "classic" as const, label: "Classic" },
        { value: "slim" as const, label: "Slim" },
      ]
    : [
        { value: "classic" as const, label: "Classic" },
        { value: "slim" as const, label: "Slim" },
      ];

  return (
    <DialogFrame
      open={open}
      title={mode.kind === "replace" ? `Replace ${mode.skin.name}` : TITLES[mode.kind]}
      onClose={close}
      onClosed={onClosed}
      initialFocusRef={nameField}
      className="skin-dialog"
    >
      <form className="skin-dialog-form" onSubmit={(event) => void submit(event)}>
        {mode.kind !== "edit" && (
          <div className="skin-file-row">
            <input
              ref={input}
              type="file"
              accept=".png,image/png"
              hidden
              onChange={({ currentTarget }) => {
                const chosen = currentTarget.files?.[0];
                currentTarget.value = "";
                if (chosen) void chooseFile(chosen);
              }}
            />
            <Button disabled={busy} onClick={() => input.current?.click()}>
              {replacingWithFile ? file.name : file ? "Choose another PNG…" : "Choose PNG…"}
            </Button>
            {file && (
              <Button variant="text" disabled={busy} onClick={useUsername}>
                Use username instead
              </Button>
            )}
          </div>
        )}
        {!replacingWithFile && (
          <TextField
            ref={nameField}
            label={byUsername ? "Or enter a Java username" : "Skin name"}
            maxLength={byUsername ? 16 : 64}
            required
            value={name}
            error={error || undefined}
            onChange={({ currentTarget }) => {
              setName(currentTarget.value);
              setError("");
            }}
          />
        )}
        {replacingWithFile && error && (
          <p className="field-error" role="alert">
            {error}
          </p>
        )}
        <SelectControl
          label="Arm model"
          showLabel
          value={locked ? "classic" : byUsername ? model : model === "auto" ? "classic" : model}
          options={modelOptions}
          disabled={locked || busy}
          onChange={setModel}
        />
        {locked && <p className="skin-dialog-note">Legacy 64 × 32 skins support only Classic arms.</p>}
        <div className="dialog-actions">
          <Button variant="primary" type="submit" disabled={!canSubmit}>
            {SUBMITS[mode.kind]}
          </Button>
        </div>
      </form>
    </DialogFrame>
  );
}
