/** Decisions about instances that several screens share. */
import type { RunPhase } from "../bridge";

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
