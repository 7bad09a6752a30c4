/** Which instances an install is offered for, in which order, and which one is chosen before the player chooses. */
import type { Instance, RecentPlay, Version } from "../../bridge";

export type Compatibility = { versions: Version[]; installed: boolean } | { versions: Version[]; error: string };
export type Examined = Record<string, Compatibility | undefined>;

export function isInstalledIn(compatibility: Compatibility | undefined): boolean {
  return compatibility !== undefined && "installed" in compatibility && compatibility.installed;
}

/** The newest of each instance's recent plays. */
export function recentPlayTimes(entries: readonly RecentPlay[]): Record<string, number> {
  const times: Record<string, number> = {};
  for (const entry of entries) {
    const time = Date.parse(entry.last_played);
    if (Number.isFinite(time) && time > (times[entry.instance_id] ?? 0)) times[entry.instance_id] = time;
  }
  return times;
}

/** Each instance's last play: from its recent plays, or the program's own record where that is newer. */
export function lastPlayedTimes(
  played: Record<string, number>,
  recorded: Record<string, number>,
): Record<string, number> {
  const times = { ...played };
  for (const [id, time] of Object.entries(recorded)) if (time > (times[id] ?? 0)) times[id] = time;
  return times;
}

/** Recently played first, never played counting as 0, then by name. */
export function playOrder(candidates: readonly Instance[], lastPlayed: Record<string, number>): Instance[] {
  const played = ({ id }: Instance) => lastPlayed[id] ?? 0;
  return candidates.toSorted((a, b) => played(b) - played(a) || a.name.localeCompare(b.name));
}

function rank(compatibility: Compatibility | undefined): number {
  if (!compatibility) return 1;
  if (isInstalledIn(compatibility)) return 3;
  return compatibility.versions.length > 0 ? 0 : 2;
}

/** Fitting instances first and those that already have the project last; otherwise the play order stands. */
export function rankInstancesForInstall(order: readonly Instance[], examined: Examined): Instance[] {
  return order.toSorted((a, b) => rank(examined[a.id]) - rank(examined[b.id]));
}

/**
 * Undefined while an instance ranked before the first fitting one is still being examined, so that the choice does not
 * jump once the likelier target answers. An instance that already has the project is never chosen.
 */
export function defaultTarget(order: readonly Instance[], examined: Examined): string | null | undefined {
  for (const instance of order) {
    const compatibility = examined[instance.id];
    if (!compatibility) return undefined;
    if (!isInstalledIn(compatibility) && compatibility.versions.length > 0) return instance.id;
  }
  return rankInstancesForInstall(order, examined).find((instance) => !isInstalledIn(examined[instance.id]))?.id ?? null;
}

/** A modpack's versions that fit the search's game version and loaders. */
export function packVersions(versions: readonly Version[], game: string, loaders: readonly string[]): Version[] {
  return versions.filter(
    (version) =>
      (!game || version.game_versions.includes(game)) &&
      (loaders.length === 0 || version.loaders.some((loader) => loaders.includes(loader.toLowerCase()))),
  );
}

export function preselectedVersion(offered: readonly Version[], picked: string | undefined): string | undefined {
  if (picked && offered.some(({ id }) => id === picked)) return picked;
  return (offered.find(({ version_type }) => version_type === "release") ?? offered[0])?.id;
}

export function needsPlan(version: Version | undefined): boolean {
  if (!version) return false;
  const dependencies = version.dependencies as Version["dependencies"] | undefined;
  return (
    !dependencies ||
    dependencies.some(({ dependency_type }) => dependency_type === "required" || dependency_type === "incompatible")
  );
}
