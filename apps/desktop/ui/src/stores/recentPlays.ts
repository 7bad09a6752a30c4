/** The worlds and servers played lately, for Quick Play. */
import { failureText, invokeCommand, isDesktopShell, type RecentPlay } from "../bridge";
import { keepIfEqual } from "../lib/equality";
import { pollRequest, startPoller } from "../lib/poller";
import { SECOND } from "../lib/time";
import { createStore, type LiveStore } from "./store";

export interface RecentPlaysState {
  entries: RecentPlay[];
  error: string;
  /** When the entries last arrived: the reference for their relative times. */
  now: number;
  loading: boolean;
}

export function createRecentPlaysStore(): LiveStore<RecentPlaysState> {
  const store = createStore<RecentPlaysState>({ entries: [], error: "", now: Date.now(), loading: isDesktopShell() });
  const poll = pollRequest(() => invokeCommand("recent_plays"), {
    onAnswer(entries) {
      store.set({ entries: keepIfEqual(store.get().entries, entries), now: Date.now(), error: "", loading: false });
    },
    onFailure: (failure) => store.set({ error: failureText(failure), loading: false }),
  });
  return { ...store, start: () => startPoller(poll, 10 * SECOND).stop };
}
