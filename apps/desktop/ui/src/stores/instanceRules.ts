/** Decisions about instances that several screens share. */
import type { Instance, RunPhase } from "../bridge";

/** Why an instance's content or settings cannot be changed right now, or null when they can. */
export function instanceBusyReason(
  phase: RunPhase | undefined,
  statusError: string,
  busyTitle?: string,
): string | null {
  if (statusError) return "Instance status is unavailable. Checking again…";
  if (busyTitle) return `Task in progress: ${busyTitle}`;
  switch (phase) {
    case "idle":
    case "ready":
    case "running":
    case "stopped":
    case "exited":
    case "failed":
      return null;
    case "stopping":
      return "Minecraft is stopping…";
    case "preparing":
    case "starting":
      return "The launcher is preparing this instance.";
    case undefined:
      return "Checking instance status…";
    default:
      return "Instance status is unavailable.";
  }
}

/** Instances with a fitting version first, then the recently played, then by name. */
export function rankInstancesForInstall(
  instances: Instance[],
  compatibility: Record<string, { versions?: unknown[] } | undefined>,
  lastPlayed: Record<string, number>,
): Instance[] {
  const fits = ({ id }: Instance) => (compatibility[id]?.versions?.length ? 1 : 0);
  const played = ({ id }: Instance) => lastPlayed[id] ?? 0;
  return instances.toSorted((a, b) => fits(b) - fits(a) || played(b) - played(a) || a.name.localeCompare(b.name));
}
