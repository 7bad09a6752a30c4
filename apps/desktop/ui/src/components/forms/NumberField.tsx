import { Field } from "@base-ui/react/field";
import { NumberField as Kit } from "@base-ui/react/number-field";
import "./forms.css";

interface NumberFieldProps {
  label: string;
  name?: string;
  value: number;
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  disabled?: boolean;
}

/** A required whole number. An empty field stands for 0, and a value out of range is marked rather than corrected. */
export function NumberField({ label, name, value, onChange, min, max, disabled }: NumberFieldProps) {
  return (
    <Field.Root className="text-field" name={name} disabled={disabled} validationMode="onChange">
      <Field.Label>{label}</Field.Label>
      <Kit.Root
        value={value === 0 ? null : value}
        onValueChange={(next) => onChange(next ?? 0)}
        min={min}
        max={max}
        step={1}
        smallStep={1}
        format={{ useGrouping: false }}
        allowOutOfRange
        required
      >
        <Kit.Input />
      </Kit.Root>
      <Field.Error className="field-description field-error" />
    </Field.Root>
  );
}
