import { useState, type DependencyList } from "react";
import { failureMessage } from "../bridge";
import { useLiveEffect } from "../lib/useLiveEffect";

export interface Answer<T> {
  value?: T;
  /** Why the request failed; gone again once it is retried. */
  error?: string;
  retry(): void;
}

/**
 * The answer to a request that its inputs `deps` name, asked again when they change or on `retry`. Until the new answer
 * arrives there is none, so an old one never stands for new inputs. A null request asks nothing.
 */
export function useAnswer<T>(request: (() => Promise<T>) | null, deps: DependencyList): Answer<T> {
  const [answer, setAnswer] = useState<{ value?: T; error?: string }>({});
  const [round, setRound] = useState(0);
  useLiveEffect(
    (live) => {
      if (!request) return;
      setAnswer({});
      request().then(
        (value) => live() && setAnswer({ value }),
        (failure: unknown) => live() && setAnswer({ error: failureMessage(failure) }),
      );
    },
    [...deps, round],
  );
  return { ...answer, retry: () => setRound((count) => count + 1) };
}
