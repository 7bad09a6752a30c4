// Buttons. None of them submits a form unless it is given `type="submit"`.
import type { ComponentProps, ReactNode } from "react";
import { classNames } from "./classNames";
import { Tooltip, type TooltipSide } from "./Tooltip";

const variantClasses = {
  secondary: "button secondary",
  primary: "button primary",
  danger: "button danger-button",
  text: "text-button",
  bare: "bare-button",
};

interface ButtonProps extends ComponentProps<"button"> {
  variant?: keyof typeof variantClasses;
}

export function Button({ variant = "secondary", type = "button", className, ...props }: ButtonProps) {
  return <button type={type} className={classNames(variantClasses[variant], className)} {...props} />;
}

interface IconButtonProps extends ComponentProps<"button"> {
  "aria-label": string;
  /** What the tooltip says; `true` repeats the label. */
  tooltip?: ReactNode;
  tooltipSide?: TooltipSide;
}

export function IconButton({ type = "button", className, tooltip, tooltipSide, ...props }: IconButtonProps) {
  const button = <button type={type} className={classNames("icon-button", className)} {...props} />;
  if (!tooltip) return button;
  return (
    <Tooltip content={tooltip === true ? props["aria-label"] : tooltip} side={tooltipSide}>
      {button}
    </Tooltip>
  );
}
