/**
 * State lives outside React, and a component subscribes to the part that it selects. That is what keeps a log line or
 * a progress record from rendering anything but the few components that show it.
 */
import { useRef, useSyncExternalStore } from "react";
import { shallowEqual } from "../lib/equality";

export type Stop = () => void;

export interface Store<State> {
  get(): State;
  subscribe(listener: () => void): Stop;
}

export interface WritableStore<State> extends Store<State> {
  /** A patch that changes nothing keeps the state object and wakes nobody. */
  set(patch: Partial<State>): void;
}

/** A store that talks to the program between `start` and its `Stop`. It can be started again. */
export interface LiveStore<State> extends Store<State> {
  start(): Stop;
}

export function createStore<State extends object>(initial: State): WritableStore<State> {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch) {
      const next = { ...state, ...patch };
      if (shallowEqual(state, next)) return;
      state = next;
      listeners.forEach((listener) => listener());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

export function stopAll(...stops: Stop[]): Stop {
  return () => stops.forEach((stop) => stop());
}

/** A store computed from others, on demand and only after one of them changed. */
export function derive<State>(sources: Store<unknown>[], compute: (previous?: State) => State): Store<State> {
  let held: { inputs: unknown[]; state: State } | undefined;
  return {
    get() {
      const inputs = sources.map((source) => source.get());
      if (held && shallowEqual(held.inputs, inputs)) return held.state;
      const next = compute(held?.state);
      held = { inputs, state: held && shallowEqual(held.state, next) ? held.state : next };
      return held.state;
    },
    subscribe: (listener) => stopAll(...sources.map((source) => source.subscribe(listener))),
  };
}

/** An effect outside React: runs now, and is stopped and run again whenever the store's state changes. */
export function restartOnChange<State>(store: Store<State>, effect: (state: State) => Stop | undefined): Stop {
  let state = store.get();
  let stopEffect = effect(state);
  const unsubscribe = store.subscribe(() => {
    if (store.get() === state) return;
    state = store.get();
    stopEffect?.();
    stopEffect = effect(state);
  });
  return stopAll(unsubscribe, () => stopEffect?.());
}

/** Renders again only when the selection changes; objects and arrays are compared member by member. */
export function useStore<State, Selection>(store: Store<State>, select: (state: State) => Selection): Selection {
  const held = useRef<{ state: State; select: typeof select; selection: Selection }>(undefined);
  return useSyncExternalStore(store.subscribe, () => {
    const state = store.get();
    const last = held.current;
    if (last?.state === state && last.select === select) return last.selection;
    const next = select(state);
    held.current = { state, select, selection: last && shallowEqual(last.selection, next) ? last.selection : next };
    return held.current.selection;
  });
}
