// Sorts everything long-running into the groups of the activity page, each thing into exactly one.
import type { RunStatus } from "../../bridge";
import type { Job, Launcher } from "../../stores";
import { isPreparing } from "../instance-actions/launchState";

function showsAsInstance({ kind, state, message }: Job, status: RunStatus | undefined): boolean {
  const phase = status?.phase;
  // A launch or a check of the files that failed leaves the reason in the run status too, and the instance's row
  // tells it.
  if (state === "failed") {
    return (kind === "launch" || kind === "prepare") && phase === "failed" && message === status?.message;
  }
  if (state !== "working") return false;
  return kind === "stop" ? phase === "stopping" : (kind === "launch" || kind === "prepare") && isPreparing(phase);
}

type Sorted = Pick<Launcher, "jobs" | "instances" | "statuses"> & {
  packInstalls: Pick<Launcher["packInstalls"], "packs">;
};

export function activityGroups({ jobs, instances, statuses, packInstalls }: Sorted) {
  const newestFirst = jobs.toReversed();
  const isTask = (job: Job) =>
    job.state !== "done" && !job.key.startsWith("pack:") && !showsAsInstance(job, statuses[job.instanceId ?? ""]);
  return {
    downloads: packInstalls.packs.filter(({ state }) => state !== "done"),
    tasks: newestFirst.filter(isTask),
    active: instances.flatMap((instance) => {
      const status = statuses[instance.id];
      return status && status.phase !== "idle" ? [{ instance, status }] : [];
    }),
    completed: newestFirst.filter(({ state }) => state === "done"),
  };
}
