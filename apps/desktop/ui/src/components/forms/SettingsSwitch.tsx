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
