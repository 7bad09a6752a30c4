/** Group names: at most 64 characters, unique ignoring case, and never the built-in group's. */
import { UNGROUPED_ID, type InstanceGroup } from "../../../stores";

export const GROUP_NAME_LENGTH = 64;

/** Whether `name` would clash with a group other than `except`. */
export function isTakenName(name: string, groups: readonly InstanceGroup[], except?: string): boolean {
  const wanted = name.trim().toLowerCase();
  return (
    wanted === UNGROUPED_ID ||
    groups.some(({ id, name: other }) => id !== except && id !== UNGROUPED_ID && other.toLowerCase() === wanted)
  );
}
