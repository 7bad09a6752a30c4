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
  refresh(): void;
  /** Shows a record that a command just returned, without waiting for a poll. */
  upsert(instance: Instance): void;
  setPlan(id: string, plan: LaunchPlan | null): void;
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
    refresh,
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
      store.set({ instances: keepIfEqual(store.get().instances, instances), error: "", loading: false });
    },
    onFailure: (failure) => store.set({ error: failureText(failure), loading: false }),
  });

  return {
    ...store,
    start() {
      poller = startPoller(poll, 30 * SECOND);
      return poller.stop;
    },
  };
}
