// Starting and stopping the game. Both run as jobs, so that the activity views and the update notice see them.
import { useOpenSettings } from "../../app/settingsContext";
import { invokeCommand, type Instance } from "../../bridge";
import { emitPageEvent } from "../../lib/pageEvents";
import { useLauncherStore } from "../../stores";
import { launchState } from "./launchState";

export interface LaunchOptions {
  /** The world or server to join. */
  recentId?: string;
  /** Runs first, inside the job; its failure is the launch's. */
  beforeLaunch?: () => Promise<unknown>;
  logs?: boolean;
  repair?: boolean;
}

/** The job list takes any result but a number for an instance record. */
const NO_RESULT = 0;

export function useLaunch() {
  const store = useLauncherStore();
  const openSettings = useOpenSettings();

  async function launch({ id, name }: Instance, { recentId, beforeLaunch, logs, repair }: LaunchOptions = {}) {
    const clickedAt = Date.now();
    const { auth, runJob, setPlan } = store.get();
    if (!(await auth.waitForSwitch())) return;
    if (launchState(store.get(), id).needsSignIn) return openSettings();

    async function work() {
      try {
        await beforeLaunch?.();
        if (logs) await invokeCommand("open_log_window", { id });
        if (repair) await invokeCommand("prepare", { id, launch: false });
        setPlan(id, await invokeCommand("prepare", { id, launch: true, recent: recentId, clickedAt }));
        return NO_RESULT;
      } finally {
        emitPageEvent("velmor-account-changed");
      }
    }
    await runJob("launch", `launch:${id}`, name, work, id, {
      success: "Minecraft launched.",
      failureTitle: `Couldn’t launch ${name}`,
    });
  }

  async function stop({ id, name }: Instance) {
    const work = () => invokeCommand("stop", { id }).then(() => NO_RESULT);
    await store.get().runJob("stop", `stop:${id}`, name, work, id, {
      success: "Stop requested.",
      failureTitle: `Couldn’t stop ${name}`,
    });
  }

  return { launch, stop };
}
