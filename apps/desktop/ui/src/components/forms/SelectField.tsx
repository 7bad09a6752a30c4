// What the plain and the searchable select have in common.
import { Field } from "@base-ui/react/field";
import type { ReactNode } from "react";
import { classNames } from "../classNames";
import "./selects.css";

export interface SelectOption<Value extends string = string> {
  value: Value;
  label: string;
  disabled?: boolean;
}

export interface SelectProps<Value extends string, Option = SelectOption<Value>> {
  label: string;
  value: Value;
  options: readonly Option[];
  onChange: (value: Value) => void;
  showLabel?: boolean;
  popupClassName?: string;
  disabled?: boolean;
  renderOptionIcon?: (value: Value) => ReactNode;
}

interface SelectFieldProps {
  label: string;
  showLabel?: boolean;
  disabled?: boolean;
  children: ReactNode;
}

export function SelectField({ label, showLabel, disabled, children }: SelectFieldProps) {
  return (
    <Field.Root
      className={classNames("settings-select-field", showLabel && "settings-labeled-control")}
      disabled={disabled}
    >
      {showLabel && (
        <Field.Label className="settings-select-label" nativeLabel={false} render={<div />}>
          {label}
        </Field.Label>
      )}
      {children}
    </Field.Root>
  );
}
