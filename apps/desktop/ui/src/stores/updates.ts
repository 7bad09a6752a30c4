/** The launcher's own update. What the development channel offers stays hidden until the account's access is known. */
import { failureText, followEvent, invokeCommand, type UpdateStatus } from "../bridge";
import { pollRequest, startPoller } from "../lib/poller";
import { MINUTE } from "../lib/time";
import type { AuthState } from "./auth";
import { createStore, derive, restartOnChange, stopAll, type LiveStore, type Stop, type Store } from "./store";

interface DevelopmentAccess {
  /** The record counts only while this account is active. */
  account: string;
  allowed: boolean;
  error?: string;
}

interface HeldUpdate {
  status: UpdateStatus | null;
  error: string;
  access: DevelopmentAccess | null;
}

interface ActiveAccount {
  account: string | undefined;
  restoring: boolean;
}

interface UpdateView {
  status: UpdateStatus | null;
  error: string | null;
  developmentAllowed: boolean;
  accessPending: boolean;
}

export interface UpdatesState extends UpdateView {
  check(): Promise<void>;
  retry(): Promise<void>;
  download(): Promise<void>;
  install(): Promise<void>;
}

const ACCESS_UNVERIFIED = "Couldn’t verify development access. We’ll try again automatically.";
const ACCESS_DENIED = "Development access is unavailable for the selected Minecraft account.";
const NOTHING_OFFERED = { version: null, notes: null, downloaded: 0, total: null, error: null };

function viewOf({ status, error, access }: HeldUpdate, { account, restoring }: ActiveAccount): UpdateView {
  const ownAccess = access?.account === account ? access : null;
  const accessPending = restoring || (account !== undefined && !ownAccess);
  const developmentAllowed = !accessPending && ownAccess?.allowed === true;

  if (status?.channel !== "development" || status.phase === "disabled" || developmentAllowed) {
    return { status, error: error || (status?.error ?? null), developmentAllowed, accessPending };
  }
  return {
    status: { ...status, ...NOTHING_OFFERED, phase: accessPending ? "checking" : "error" },
    error: accessPending ? null : (ownAccess?.error ?? ACCESS_DENIED),
    developmentAllowed,
    accessPending,
  };
}

export function createUpdatesStore(auth: Store<AuthState>): LiveStore<UpdatesState> {
  const held = createStore<HeldUpdate>({ status: null, error: "", access: null });
  const active = derive([auth], () => ({ account: auth.get().account?.uuid, restoring: auth.get().restoring }));

  const showFailure = (failure: unknown) => held.set({ error: failureText(failure) });

  async function act(request: () => Promise<null>): Promise<void> {
    held.set({ error: "" });
    await request().catch(showFailure);
  }

  const check = () => act(() => invokeCommand("check_launcher_update", { force: true }));
  const operations = {
    check,
    retry: check,
    download: () => act(() => invokeCommand("download_launcher_update")),
    install: () => act(() => invokeCommand("install_launcher_update")),
  };
  const store = derive<UpdatesState>([held, active], () => ({ ...viewOf(held.get(), active.get()), ...operations }));

  function take(status: UpdateStatus): void {
    if (status.revision >= (held.get().status?.revision ?? 0)) held.set({ status });
  }

  function followStatus(): Stop {
    return followEvent("launcher-update", take, {
      onSubscribed: () => void invokeCommand("launcher_update_status").then(take, showFailure),
      onFailure: showFailure,
    });
  }

  /** What the periodic check is for; null while none may run. */
  const checkSubject = derive([store, active], () => {
    const { status, accessPending } = store.get();
    const { account, restoring } = active.get();
    const waiting = !status || restoring || (status.channel === "development" && accessPending);
    return waiting ? null : { channel: status.channel, account };
  });

  function pollForUpdates(): Stop {
    const poll = pollRequest(() => invokeCommand("check_launcher_update", { force: false }), {
      onAnswer: () => held.set({ error: "" }),
      onFailure: showFailure,
    });
    return startPoller(poll, MINUTE, MINUTE).stop;
  }

  function pollAccess(account: string): Stop {
    const poll = pollRequest(() => invokeCommand("development_access"), {
      onAnswer: (allowed) => held.set({ access: { account, allowed } }),
      onFailure: () => held.set({ access: { account, allowed: false, error: ACCESS_UNVERIFIED } }),
    });
    return startPoller(poll, MINUTE).stop;
  }

  return {
    ...store,
    start: () =>
      stopAll(
        followStatus(),
        restartOnChange(checkSubject, (subject) => (subject ? pollForUpdates() : undefined)),
        restartOnChange(active, ({ account, restoring }) => (account && !restoring ? pollAccess(account) : undefined)),
      ),
  };
}
