// The inline row that names a new group, at the top of the library's instances.
import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from "react";
import { ActionIcon } from "../../../components/icons/ActionIcon";
import { useLauncher, type GroupEdit } from "../../../stores";
import { GROUP_NAME_LENGTH, isTakenName } from "./groupNames";

function focusNewGroupButton() {
  document.querySelector<HTMLElement>('button[aria-label="New group"]')?.focus();
}

export function NewGroupRow({ edit }: { edit: GroupEdit }) {
  const { groups, finishEdit, setEdit } = useLauncher(({ instanceGroups }) => instanceGroups);
  const [text, setText] = useState("");
  const [error, setError] = useState("");
  const field = useRef<HTMLInputElement>(null);
  const pressing = useRef(false);

  useEffect(() => {
    const input = field.current;
    if (!input || input.closest("[inert]")) return;
    input.focus({ preventScroll: true });
    input.scrollIntoView({ block: "nearest" });
  }, []);

  useEffect(() => {
    const down = () => (pressing.current = true);
    const up = () => {
      if (!pressing.current) return;
      pressing.current = false;
      if (document.activeElement !== field.current) setEdit(null);
    };
    window.addEventListener("pointerdown", down, true);
    window.addEventListener("pointerup", up, true);
    window.addEventListener("pointercancel", up, true);
    return () => {
      window.removeEventListener("pointerdown", down, true);
      window.removeEventListener("pointerup", up, true);
      window.removeEventListener("pointercancel", up, true);
    };
  }, [setEdit]);

  function submit(event: FormEvent) {
    event.preventDefault();
    const name = text.trim();
    if (name === "") return setError("Enter a group name.");
    if (isTakenName(name, groups)) return setError("This name is already in use.");
    if (finishEdit(edit, name)) {
      setEdit(null);
      focusNewGroupButton();
    }
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    setEdit(null);
    focusNewGroupButton();
  }

  return (
    <form className="new-group-row" onSubmit={submit}>
      <ActionIcon name="chevronDown" size={14} />
      <input
        ref={field}
        aria-label="Group name"
        placeholder="Group name"
        maxLength={GROUP_NAME_LENGTH}
        value={text}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? "group-name-error" : undefined}
        onChange={(event) => {
          setText(event.target.value);
          setError("");
        }}
        onKeyDown={onKeyDown}
        onBlur={() => !pressing.current && setEdit(null)}
      />
      <span className="group-rule" />
      {error && (
        <p id="group-name-error" className="error" role="alert">
          {error}
        </p>
      )}
    </form>
  );
}
