import { Field } from "@base-ui/react/field";
import { Radio } from "@base-ui/react/radio";
import { RadioGroup } from "@base-ui/react/radio-group";
import type { ReactNode } from "react";
import { SettingRow } from "./SettingRow";
import "./forms.css";

interface ChoiceControlProps<Value extends string> {
  label: string;
  value: Value;
  options: readonly { value: Value; label: string; icon?: ReactNode }[];
  onChange: (value: Value) => void;
  disabled?: boolean;
}

/** A few choices side by side, with an indicator that slides to the chosen one. */
export function ChoiceControl<Value extends string>({
  label,
  value,
  options,
  onChange,
  disabled,
}: ChoiceControlProps<Value>) {
  const chosen = options.findIndex((option) => option.value === value);
  const indicator = { width: `calc((100% - 4px) / ${options.length})`, translate: `${Math.max(chosen, 0) * 100}%` };
  return (
    <Field.Root className="settings-choice-field" disabled={disabled}>
      <RadioGroup className="settings-choice" aria-label={label} value={value} onValueChange={(next) => onChange(next)}>
        <span className="settings-choice-indicator" style={indicator} />
        {options.map((option) => (
          <Radio.Root key={option.value} className="settings-choice-option" value={option.value}>
            {option.icon}
            {option.label}
          </Radio.Root>
        ))}
      </RadioGroup>
    </Field.Root>
  );
}

/** A settings line whose control is a `ChoiceControl` named by the line's title. */
export function ChoiceRow<Value extends string>({
  title,
  ...control
}: Omit<ChoiceControlProps<Value>, "label"> & { title: string }) {
  return (
    <SettingRow title={title}>
      <ChoiceControl label={title} {...control} />
    </SettingRow>
  );
}
