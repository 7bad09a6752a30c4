import type { ReactNode } from "react";
import { Button } from "./Button";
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

/** A failure told where it happened, with the way to try again beside it. Renders nothing while there is none. */
export function RetryableFailure({ error, onRetry }: { error?: string; onRetry: () => void }) {
  if (!error) return null;
  return (
    <p className="error">
      {error}{" "}
      <Button variant="text" onClick={onRetry}>
        Retry
      </Button>
    </p>
  );
}
