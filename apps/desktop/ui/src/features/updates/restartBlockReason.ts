import type { Job, Launcher } from "../../stores";
import { isPreparing } from "../instance-actions/launchState";

function jobReason({ kind, title }: Job): string {
  switch (kind) {
    case "pack":
    case "update":
      return `Pause the installation of ${title} or let it finish to update.`;
    case "stop":
      return `Waiting for ${title} to close.`;
    case "launch":
      return `${title} is preparing to launch.`;
    case "prepare":
      return `Verifying game files for ${title}.`;
    case "install":
      return `Installing ${title}. You can restart when it finishes.`;
  }
}

/** Why a restart to update must wait, if it must. A selector for `useLauncher`. */
export function restartBlockReason({ instances, statuses, jobs }: Launcher): string | undefined {
  for (const { id, name } of instances) {
    const phase = statuses[id]?.phase;
    if (phase === "running") return `Close Minecraft in ${name} to restart and update.`;
    if (phase === "stopping") return `Waiting for ${name} to close.`;
    if (isPreparing(phase)) return `${name} is preparing to launch.`;
  }
  const job = jobs.find(({ state }) => state === "working");
  return job && jobReason(job);
}
