import { useRef, useState } from "react";
import { failureMessage } from "../bridge";

export interface BusyAction {
  busy: boolean;
  /** Why the last run failed; empty again from the start of the next. */
  error: string;
  setError(error: string): void;
  /** Ignored while another action runs. Resolves to whether the action ran and succeeded. */
  run(action: () => Promise<unknown>): Promise<boolean>;
}

/** Runs one asynchronous action at a time for a form or a dialog. */
export function useBusyAction(): BusyAction {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  // Two presses can arrive before the render that shows `busy`.
  const running = useRef(false);

  async function run(action: () => Promise<unknown>) {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setError("");
    try {
      await action();
      return true;
    } catch (failure) {
      setError(failureMessage(failure));
      return false;
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  return { busy, error, setError, run };
}
