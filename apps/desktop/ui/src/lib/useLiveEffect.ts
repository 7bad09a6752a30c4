// An effect whose answers arrive later, after it may have been replaced by a newer run or its component may have gone.
// The effect is given `live`, true until its cleanup starts, so that a late answer is dropped rather than applied.
import { useEffect, type DependencyList } from "react";

/** Whether the effect run that received it is still the current one. */
export type Live = () => boolean;

export function useLiveEffect(effect: (live: Live) => void | (() => void), deps: DependencyList): void {
  useEffect(() => {
    let current = true;
    const cleanup = effect(() => current);
    return () => {
      current = false;
      cleanup?.();
    };
    // The caller's dependencies stand for the effect, as they would for `useEffect`.
  }, deps);
}
