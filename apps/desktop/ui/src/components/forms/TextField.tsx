import { Field } from "@base-ui/react/field";
import type { ComponentProps, ReactNode } from "react";
import { classNames } from "../classNames";
import "./forms.css";

interface TextFieldProps extends ComponentProps<"input"> {
  label: string;
  hint?: ReactNode;
  error?: string;
}

/** A labelled input, described by its error or else its hint. */
export function TextField({ label, hint, error, className, ...input }: TextFieldProps) {
  const description = error || hint;
  return (
    <Field.Root
      className={classNames("text-field", className)}
      invalid={error ? true : undefined}
      disabled={input.disabled}
    >
      <Field.Label>{label}</Field.Label>
      <Field.Control autoComplete="off" spellCheck={false} {...input} />
      {description && (
        <Field.Description className={classNames("field-description", !!error && "field-error")}>
          {description}
        </Field.Description>
      )}
    </Field.Root>
  );
}
