import type { ReactNode } from "react";
import { classNames } from "./classNames";

/** A failure, announced when it appears. Renders nothing while there is none. */
export function Alert({ className, children }: { className?: string; children: ReactNode }) {
  if (!children) return null;
  return (
    <p className={classNames("error", className)} role="alert">
      {children}
    </p>
  );
}
