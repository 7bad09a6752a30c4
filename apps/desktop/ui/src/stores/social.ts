/**
 * The active account's friends, or only the number of players online. It polls a remote service, so unlike the shared
 * poller it backs off after failures and does not ask again on every focus.
 */
import { invokeCommand, type PresenceStatus, type SocialAction, type SocialSnapshot } from "../bridge";
import { keepIfEqual } from "../lib/equality";
import { ignoreFailure } from "../lib/promises";
import { SECOND } from "../lib/time";
import type { AuthState } from "./auth";
import { createStore, derive, restartOnChange, stopAll, type LiveStore, type Stop, type Store } from "./store";

export const PRESENCE_LABELS: Record<PresenceStatus, string> = {
  online: "Online",
  busy: "Busy",
  invisible: "Invisible",
};

interface SocialAnswer {
  data?: SocialSnapshot;
  /** Players online. */
  count?: number;
  /** `performance.now()` when the answer arrived, for counters that run on between polls. */
  receivedAt?: number;
}

export interface SocialState extends SocialAnswer {
  account?: string;
  signedIn: boolean;
  unavailable: boolean;
  busy: boolean;
  /** Resolves once the snapshot shows the change; rejects with the failure for the screen to show. */
  change(action: SocialAction): Promise<void>;
}

interface SocialLoop {
  poll(): Promise<void>;
  stop: Stop;
}

const NO_ANSWER: SocialAnswer = { data: undefined, count: undefined, receivedAt: undefined };

async function ask(account: string | undefined): Promise<SocialAnswer> {
  const data = account ? await invokeCommand("social_snapshot", { account }) : undefined;
  const count = data ? data.online : await invokeCommand("social_count");
  return { data, count, receivedAt: performance.now() };
}

/** `onAnswer` gets undefined for a failed poll. */
function startLoop(account: string | undefined, onAnswer: (answer: SocialAnswer | undefined) => void): SocialLoop {
  let newest = 0;
  let failures = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;

  async function poll(): Promise<void> {
    clearTimeout(timer);
    if (document.hidden) return;
    const mine = ++newest;
    const answer = await ask(account).catch(ignoreFailure);
    if (mine !== newest) return;
    failures = answer ? 0 : failures + 1;
    timer = setTimeout(poll, 30 * SECOND * 2 ** Math.min(failures, 2));
    onAnswer(answer);
  }

  document.addEventListener("visibilitychange", poll);
  window.addEventListener("online", poll);
  void poll();

  return {
    poll,
    stop() {
      newest++;
      clearTimeout(timer);
      document.removeEventListener("visibilitychange", poll);
      window.removeEventListener("online", poll);
    },
  };
}

export function createSocialStore(auth: Store<AuthState>): LiveStore<SocialState> {
  const store = createStore<SocialState>({ signedIn: false, unavailable: false, busy: false, change });
  let loop: SocialLoop | undefined;

  // During a switch the profile on screen is no longer the active account, whose friends must not show beside it.
  const shownAccount = derive([auth], () => {
    const { account, profile } = auth.get();
    return account?.uuid === profile?.uuid ? account?.uuid : undefined;
  });

  function show(answer: SocialAnswer | undefined): void {
    if (answer) store.set({ ...answer, data: keepIfEqual(store.get().data, answer.data), unavailable: false });
    else store.set({ ...NO_ANSWER, unavailable: true });
  }

  function follow(account: string | undefined): Stop {
    store.set({ ...NO_ANSWER, account, signedIn: account !== undefined, unavailable: false, busy: false });
    loop = startLoop(account, show);
    return stopAll(loop.stop, () => (loop = undefined));
  }

  async function change(action: SocialAction): Promise<void> {
    const { account, busy } = store.get();
    if (!account || busy) throw new Error("Wait for the current account action.");
    const startedIn = loop;
    store.set({ busy: true });
    try {
      await invokeCommand("social_change", { account, action });
      if (loop === startedIn) await loop?.poll();
    } finally {
      if (loop === startedIn) store.set({ busy: false });
    }
  }

  return { ...store, start: () => restartOnChange(shownAccount, follow) };
}
