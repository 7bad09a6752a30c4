import { Field } from "@base-ui/react/field";
import { Switch } from "@base-ui/react/switch";
import { useId, type ReactNode } from "react";
import { SettingRow } from "./SettingRow";
import "./forms.css";

interface SwitchProps {
  id?: string;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}

export function SettingsSwitch({ id, label, checked, disabled, onChange }: SwitchProps & { label: string }) {
  return (
    <Field.Root className="settings-switch-field" disabled={disabled}>
      <Switch.Root
        id={id}
        className="settings-switch"
        aria-label={label}
        checked={checked}
        onCheckedChange={(next) => onChange(next)}
      >
        <Switch.Thumb className="settings-switch-thumb" />
      </Switch.Root>
    </Field.Root>
  );
}

/**
 * The same switch without the form field around it, for rows of long lists: the field and the kit's switch are costly
 * to build, and a scrolled list builds a screenful of rows at a time.
 */
export function ListSwitch({ label, checked, disabled, onChange }: SwitchProps & { label: string }) {
  const state = checked ? { "data-checked": "" } : { "data-unchecked": "" };
  const toggle = () => !disabled && onChange(!checked);
  return (
    <span className="settings-switch-field">
      <span
        role="switch"
        className="settings-switch"
        tabIndex={disabled ? -1 : 0}
        aria-label={label}
        aria-checked={checked}
        aria-disabled={disabled || undefined}
        data-disabled={disabled ? "" : undefined}
        {...state}
        onClick={toggle}
        onKeyDown={(event) => {
          if (event.key !== " " && event.key !== "Enter") return;
          event.preventDefault();
          toggle();
        }}
      >
        <span className="settings-switch-thumb" {...state} />
      </span>
    </span>
  );
}

export function SwitchRow({
  title,
  description,
  id,
  ...control
}: SwitchProps & { title: string; description?: ReactNode }) {
  const ownId = useId();
  return (
    <SettingRow title={title} description={description} htmlFor={id ?? ownId}>
      <SettingsSwitch id={id ?? ownId} label={title} {...control} />
    </SettingRow>
  );
}
