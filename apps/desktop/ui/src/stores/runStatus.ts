/** Run statuses arrive by event and by poll, in any order; their revisions make the outcome independent of that. */
import { useEffect, useState } from "react";
import { failureText, followEvent, invokeCommand, type RunStatus } from "../bridge";
import { createStore, derive, restartOnChange, stopAll, type LiveStore, type Stop, type Store } from "./store";
import type { InstancesState } from "./instances";

export type RunStatuses = Record<string, RunStatus>;

export interface RunStatusState {
  statuses: RunStatuses;
  /** Why the last poll or the subscription failed, or "". */
  statusError: string;
}

const POLL_INTERVAL = 1500;

/** The held object itself when the incoming status adds nothing. */
function newerStatus(held: RunStatus | undefined, incoming: RunStatus): RunStatus {
  if (!held || incoming.revision > held.revision) return incoming;
  if (incoming.revision < held.revision) return held;

  // The play time runs on during a quiet game, although nothing raises the revision.
  const playtime_seconds = Math.max(held.playtime_seconds, incoming.playtime_seconds);
  const has_played = held.has_played || incoming.has_played;
  const unchanged = playtime_seconds === held.playtime_seconds && has_played === held.has_played;
  return unchanged ? held : { ...held, playtime_seconds, has_played };
}

/** The held map itself when nothing changes. */
function mergeStatuses(held: RunStatuses, incoming: RunStatuses): RunStatuses {
  const changes = Object.entries(incoming)
    .map(([id, status]) => [id, newerStatus(held[id], status)] as const)
    .filter(([id, status]) => status !== held[id]);
  return changes.length === 0 ? held : { ...held, ...Object.fromEntries(changes) };
}

interface StatusHandlers {
  onEvent(statuses: RunStatuses): void;
  onPoll(statuses: RunStatuses): void;
  onFailure(text: string): void;
}

/** Unlike the shared poller this goes on while the window is hidden: a game may end at any time. */
function followStatuses(ids: string[], { onEvent, onPoll, onFailure }: StatusHandlers): Stop {
  let active = true;
  let polling = false;
  let interval: ReturnType<typeof setInterval> | undefined;

  async function poll(): Promise<void> {
    if (polling) return;
    polling = true;
    try {
      const answers = await Promise.all(ids.map(async (id) => [id, await invokeCommand("status", { id })] as const));
      if (active) onPoll(Object.fromEntries(answers));
    } catch (failure) {
      if (active) onFailure(failureText(failure));
    }
    polling = false;
  }

  // Polling begins after subscribing, so that no change can fall between the two.
  function startPolling(): void {
    void poll();
    interval = setInterval(poll, POLL_INTERVAL);
  }

  const unfollow = followEvent("launcher-status", ({ id, status }) => onEvent({ [id]: status }), {
    onSubscribed: startPolling,
    onFailure(failure) {
      onFailure(failureText(failure));
      startPolling();
    },
  });
  return stopAll(unfollow, () => {
    active = false;
    clearInterval(interval);
  });
}

export function createRunStatusStore(library: Store<InstancesState>): LiveStore<RunStatusState> {
  const store = createStore<RunStatusState>({ statuses: {}, statusError: "" });
  const instanceIds = derive([library], () => library.get().instances.map(({ id }) => id));
  const merged = (incoming: RunStatuses) => mergeStatuses(store.get().statuses, incoming);

  const handlers: StatusHandlers = {
    onEvent: (statuses) => store.set({ statuses: merged(statuses) }),
    onPoll: (statuses) => store.set({ statuses: merged(statuses), statusError: "" }),
    onFailure: (statusError) => store.set({ statusError }),
  };
  return {
    ...store,
    start: () => restartOnChange(instanceIds, (ids) => (ids.length > 0 ? followStatuses(ids, handlers) : undefined)),
  };
}

/** The run status of one instance for a log window, which has no launcher state. */
export function useDetachedRunStatus(id: string): { status: RunStatus | undefined; error: string } {
  const [status, setStatus] = useState<RunStatus>();
  const [error, setError] = useState("");

  useEffect(() => {
    function take({ [id]: incoming }: RunStatuses): void {
      if (!incoming) return;
      setStatus((held) => newerStatus(held, incoming));
      setError("");
    }
    return followStatuses([id], { onEvent: take, onPoll: take, onFailure: setError });
  }, [id]);

  return { status, error };
}
