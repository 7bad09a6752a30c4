/** The instance list, and the launch plans that preparing its instances returned. */
import { failureText, invokeCommand, isDesktopShell, type Instance, type LaunchPlan } from "../bridge";
import { keepIfEqual } from "../lib/equality";
import { pollRequest, startPoller, type Poller, type PollWork } from "../lib/poller";
import { SECOND } from "../lib/time";
import { createStore, type LiveStore } from "./store";

export interface InstancesState {
  instances: Instance[];
  loading: boolean;
  /** Why the last poll failed, or "". */
  error: string;
  plans: Record<string, LaunchPlan | null>;
  /** Instances that an address named and the list lacked: "asking" while a fresh list is on its way, "absent" once
   * one came without them, "failed" when none came. */
  sought: Record<string, Sought>;
  refresh(): void;
  /** Asks for a fresh list when it lacks `id`, as it does an instance made outside this window until the next poll.
   * Each call asks again unless a list is already on its way: the instance may have been made since the last one. */
  seek(id: string): void;
  /** Shows a record that a command just returned, without waiting for a poll. */
  upsert(instance: Instance): void;
  setPlan(id: string, plan: LaunchPlan | null): void;
}

type Sought = "asking" | "absent" | "failed";

/** What is sought after a list came, or none did: what it holds is no longer sought, and the rest is absent from it,
 * or not known to be there while no list came. */
function settled(sought: InstancesState["sought"], instances?: Instance[]): InstancesState["sought"] {
  const ids = Object.keys(sought);
  if (ids.length === 0) return sought;
  const state: Sought = instances ? "absent" : "failed";
  return Object.fromEntries(
    ids.filter((id) => !instances?.some((instance) => instance.id === id)).map((id) => [id, state]),
  );
}

export function createInstancesStore(): LiveStore<InstancesState> {
  let poller: Poller | undefined;
  let polling = false;
  /** Something changed after the running poll asked, so its list would undo that change. */
  let outdated = false;

  const store = createStore<InstancesState>({
    instances: [],
    loading: isDesktopShell(),
    error: "",
    plans: {},
    sought: {},
    refresh,
    seek(id) {
      const { instances, sought } = store.get();
      if (sought[id] === "asking" || instances.some((instance) => instance.id === id)) return;
      // Outside the window nothing polls, and no list will come.
      store.set({ sought: { ...sought, [id]: poller ? "asking" : "absent" } });
      refresh();
    },
    upsert(instance) {
      const { instances } = store.get();
      const index = instances.findIndex(({ id }) => id === instance.id);
      store.set({ instances: index < 0 ? [...instances, instance] : instances.with(index, instance) });
      if (polling) refresh();
    },
    setPlan: (id, plan) => store.set({ plans: { ...store.get().plans, [id]: plan } }),
  });

  function refresh(): void {
    outdated = true;
    poller?.refresh();
  }

  function readList(): Promise<Instance[]> {
    outdated = false;
    polling = true;
    return invokeCommand("instances").finally(() => (polling = false));
  }

  const poll: PollWork = pollRequest(readList, {
    onAnswer(instances) {
      if (outdated) return;
      const sought = settled(store.get().sought, instances);
      store.set({ instances: keepIfEqual(store.get().instances, instances), sought, error: "", loading: false });
    },
    onFailure: (failure) =>
      store.set({ error: failureText(failure), sought: settled(store.get().sought), loading: false }),
  });

  return {
    ...store,
    start() {
      poller = startPoller(poll, 30 * SECOND);
      return poller.stop;
    },
  };
}
