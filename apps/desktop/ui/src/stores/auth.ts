/**
 * Accounts and the sign-in. One operation is current at a time and starting another aborts its signal, so that the
 * state on screen is always the answer to the latest request.
 */
import {
  failureText,
  invokeCommand,
  isDesktopShell,
  type AccountState,
  type AccountSummary,
  type AccountView,
  type WardrobeChange,
} from "../bridge";
import { keepIfEqual } from "../lib/equality";
import { notifyError } from "../lib/notify";
import { onPageEvent } from "../lib/pageEvents";
import { ignoreFailure, waitOrAbort } from "../lib/promises";
import { accountReadiness, signInRetryDelay, type AccountReadiness } from "./signInRules";
import { createStore, derive, type LiveStore, type Stop } from "./store";

type AccountCommand =
  "begin_sign_in" | "cancel_sign_in" | "select_account" | "remove_account" | "remember_account" | "change_wardrobe";

interface HeldAuth {
  session: AccountState | null;
  initialLoading: boolean;
  /** The active account's sign-in is being refreshed. */
  restoring: boolean;
  /** The restore waits for its next attempt. */
  reconnecting: boolean;
  /** The sign-in waits for its next attempt. */
  retryingLogin: boolean;
  /** Where the running or failed sign-in was started: "launcher" or "settings". */
  adding: string | null;
  error: string;
  /** The account that a running switch leads to. */
  switching: string | null;
  /** The sample account chosen in the design preview. */
  previewAccount: string | null;
  command: AccountCommand | null;
}

interface AuthOperations {
  begin(origin?: string): Promise<void>;
  cancelSignIn(): Promise<void>;
  select(uuid: string): void;
  remove(uuid: string): Promise<boolean>;
  logout(): Promise<boolean>;
  remember(): Promise<boolean>;
  changeAppearance(uuid: string, change: WardrobeChange): Promise<AccountState | false>;
  restore(): Promise<void>;
  /** Resolves when no switch is pending any more, to whether the last one succeeded. */
  waitForSwitch(): Promise<boolean>;
  setError(error: string): void;
  setPreviewAccount(uuid: string): void;
}

interface AuthView extends Omit<HeldAuth, "command"> {
  busy: boolean;
  selectionBlocked: boolean;
  readiness: AccountReadiness;
  account: AccountView | null;
  /** During a switch, already the profile it leads to. */
  profile: AccountView | null;
  accounts: AccountSummary[];
}

export type AuthState = AuthView & AuthOperations;

const NO_ACCOUNTS: AccountSummary[] = [];
const AT_REST = { command: null, switching: null, restoring: false, reconnecting: false, retryingLogin: false };

const FAILURE_TITLES: Partial<Record<AccountCommand, string>> = {
  select_account: "Couldn’t switch accounts",
  change_wardrobe: "Couldn’t update appearance",
};

function viewOf({ command, ...held }: HeldAuth): AuthView {
  const { session, switching } = held;
  const accounts = session?.accounts ?? NO_ACCOUNTS;
  const pending = held.restoring || held.reconnecting || switching !== null || command === "begin_sign_in";
  return {
    ...held,
    busy: command !== null,
    selectionBlocked: command !== null && command !== "select_account",
    readiness: accountReadiness(session, pending, held.error),
    account: session?.account ?? null,
    profile: accounts.find(({ profile }) => profile.uuid === switching)?.profile ?? session?.profile ?? null,
    accounts,
  };
}

/** Repeats a request after passing failures. Resolves to null when it is aborted in between. */
async function withRetries<Answer>(
  request: () => Promise<Answer>,
  signal: AbortSignal,
  setWaiting: (waiting: boolean) => void,
): Promise<Answer | null> {
  for (let attempt = 0; !signal.aborted; attempt++) {
    setWaiting(false);
    try {
      return await request();
    } catch (failure) {
      const delay = signInRetryDelay(failure, attempt);
      if (delay === undefined || signal.aborted) throw failure;
      setWaiting(true);
      await waitOrAbort(delay, signal);
    }
  }
  return null;
}

export function createAuthStore(): LiveStore<AuthState> {
  const native = isDesktopShell();
  const held = createStore<HeldAuth>({
    ...AT_REST,
    session: null,
    initialLoading: native,
    restoring: native,
    adding: null,
    error: "",
    previewAccount: null,
  });
  let operation = new AbortController();
  let pendingSwitch: Promise<boolean> | undefined;

  const isOccupied = () => held.get().command !== null || held.get().restoring;

  function take(session: AccountState): void {
    held.set({ session: keepIfEqual(held.get().session, session) });
  }

  async function reread(signal: AbortSignal): Promise<void> {
    const session = await invokeCommand("account_state");
    if (!signal.aborted) take(session);
  }

  /** Makes `work` the current operation. Resolves to false when it fails. */
  async function operate<Result>(
    flags: Partial<HeldAuth>,
    work: (signal: AbortSignal) => Promise<Result>,
  ): Promise<Result | false> {
    operation.abort();
    operation = new AbortController();
    const { signal } = operation;
    held.set({ ...AT_REST, error: "", ...flags });
    try {
      return await work(signal);
    } catch (failure) {
      if (!signal.aborted) await showFailure(failure, signal);
      return false;
    } finally {
      if (!signal.aborted) held.set(AT_REST);
    }
  }

  async function showFailure(failure: unknown, signal: AbortSignal): Promise<void> {
    const error = failureText(failure);
    const { command } = held.get();
    const title = command && FAILURE_TITLES[command];
    held.set({ error });
    if (title) notifyError(title, error);
    // A command that failed may still have changed something.
    await reread(signal).catch(ignoreFailure);
  }

  async function restore(): Promise<void> {
    if (!native || held.get().command) return;
    await operate({ restoring: true }, async (signal) => {
      await reread(signal).catch(ignoreFailure);
      held.set({ initialLoading: false });
      const setWaiting = (waiting: boolean) => held.set({ restoring: !waiting, reconnecting: waiting });
      const session = await withRetries(() => invokeCommand("account"), signal, setWaiting);
      if (session && !signal.aborted) take(session);
    });
  }

  async function begin(origin = "launcher"): Promise<void> {
    if (isOccupied()) return;
    if (!native) return held.set({ adding: origin, error: "Open the desktop launcher to add a Microsoft account." });
    await operate({ command: "begin_sign_in", adding: origin }, async (signal) => {
      const setWaiting = (retryingLogin: boolean) => held.set({ retryingLogin });
      const session = await withRetries(() => invokeCommand("begin_sign_in"), signal, setWaiting);
      if (signal.aborted) return;
      if (session) take(session);
      held.set({ adding: null });
    });
  }

  async function cancelSignIn(): Promise<void> {
    if (!native) return held.set({ adding: null, error: "" });
    await operate({ command: "cancel_sign_in", adding: null }, async (signal) => {
      await invokeCommand("cancel_sign_in");
      await reread(signal);
    });
  }

  async function change(command: AccountCommand, request: () => Promise<AccountState>): Promise<AccountState | false> {
    if (isOccupied()) return false;
    return operate({ command }, async (signal) => {
      const session = await request();
      if (signal.aborted) return false;
      take(session);
      return session;
    });
  }

  /** Switches never overlap, and one that is overtaken while it waits for its turn is dropped. */
  function select(uuid: string): void {
    const { selectionBlocked, switching, account } = store.get();
    if (selectionBlocked || uuid === (switching ?? account?.uuid)) return;

    const previous = pendingSwitch;
    const finished = operate({ command: "select_account", switching: uuid }, async (signal) => {
      if (previous) await previous;
      if (signal.aborted) return false;
      const session = await invokeCommand("select_account", { uuid });
      if (held.get().switching) take(session);
      return !signal.aborted;
    }).finally(() => {
      if (pendingSwitch === finished) pendingSwitch = undefined;
    });
    pendingSwitch = finished;
  }

  async function waitForSwitch(): Promise<boolean> {
    let succeeded = true;
    while (pendingSwitch) succeeded = await pendingSwitch;
    return succeeded;
  }

  async function remove(uuid: string): Promise<boolean> {
    return Boolean(await change("remove_account", () => invokeCommand("remove_account", { uuid })));
  }

  const operations: AuthOperations = {
    begin,
    cancelSignIn,
    select,
    remove,
    restore,
    waitForSwitch,
    async logout() {
      const { profile } = store.get();
      return profile !== null && remove(profile.uuid);
    },
    remember: async () => Boolean(await change("remember_account", () => invokeCommand("remember_account"))),
    changeAppearance: (uuid, wardrobeChange) =>
      change("change_wardrobe", () => invokeCommand("change_wardrobe", { uuid, change: wardrobeChange })),
    setError: (error) => held.set({ error }),
    setPreviewAccount: (previewAccount) => held.set({ previewAccount }),
  };

  const store = derive<AuthState>([held], () => ({ ...viewOf(held.get()), ...operations }));

  function rereadUnlessBusy(): void {
    if (held.get().command) return;
    const { signal } = operation;
    reread(signal).catch((failure: unknown) => {
      if (!signal.aborted) held.set({ error: failureText(failure) });
    });
  }

  function start(): Stop {
    void restore();
    const stopListening = onPageEvent("velmor-account-changed", rereadUnlessBusy);
    return () => {
      stopListening();
      operation.abort();
      if (held.get().command === "begin_sign_in") invokeCommand("cancel_sign_in").catch(ignoreFailure);
      held.set({ command: null, switching: null });
    };
  }

  return { ...store, start };
}
