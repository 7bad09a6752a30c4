import { useState } from "react";
import { failureMessage } from "../bridge";
import { useLiveEffect } from "../lib/useLiveEffect";

export interface Answer<T> {
  value?: T;
  error?: string;
  /** Until the answer for the current key and attempt arrives; for ever while there is nothing to ask. */
  loading: boolean;
  retry(): void;
}

/**
 * The answer of `load`, asked again whenever `key`, which names what it asks for, changes, and on `retry`. An answer
 * stands only for the key and the attempt that asked for it, so a late one for other inputs never shows.
 */
export function useAnswer<T>(load: (() => Promise<T>) | null | undefined, key: string): Answer<T> {
  const [state, setState] = useState<{ asked: string; value?: T; error?: string }>();
  const [attempt, setAttempt] = useState(0);
  const asked = `${attempt}:${key}`;
  useLiveEffect(
    (live) => {
      if (!load) return;
      load().then(
        (value) => live() && setState({ asked, value }),
        (failure: unknown) => live() && setState({ asked, error: failureMessage(failure) }),
      );
    },
    [asked],
  );
  const current = state?.asked === asked ? state : undefined;
  return { value: current?.value, error: current?.error, loading: !current, retry: () => setAttempt((n) => n + 1) };
}
