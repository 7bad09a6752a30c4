// What the "Instances" section shows: instances and unfinished modpack installs, arranged in the player's groups.
import type { Instance, LoaderKind } from "../../bridge";
import { loaderLabel } from "../../lib/loaderLabel";
import { UNGROUPED_ID, withUngrouped, type InstanceGroup, type PackInstall } from "../../stores";
import { packPercent, packPhaseText, type Meter } from "../activity/packFigures";

export interface LibraryEntry {
  id: string;
  icon?: string | null;
  name: string;
  description: string;
  loader?: LoaderKind;
  /** Only while a modpack is being installed. */
  progress?: Meter;
  paused?: boolean;
}

export interface LibrarySection {
  group: InstanceGroup;
  items: LibraryEntry[];
}

type ListedInstance = Pick<Instance, "id" | "name" | "icon_url" | "loader" | "game_version">;

function installEntry(pack: PackInstall): LibraryEntry {
  return {
    id: pack.id,
    icon: pack.icon,
    name: pack.title,
    description: packPhaseText(pack),
    progress: packPercent(pack),
    paused: pack.state !== "working",
  };
}

function instanceEntry(instance: ListedInstance): LibraryEntry {
  return {
    id: instance.id,
    icon: instance.icon_url,
    name: instance.name,
    description: loaderLabel(instance),
    loader: instance.loader.kind,
  };
}

/** An instance whose modpack is being changed shows once, as the install. */
export function libraryEntries(instances: ListedInstance[], packs: PackInstall[]): LibraryEntry[] {
  const installs = packs.filter(({ state }) => state !== "done");
  const settled = instances.filter((instance) => !installs.some(({ id }) => id === instance.id));
  return [...installs.map(installEntry), ...settled.map(instanceEntry)];
}

export function librarySections(entries: LibraryEntry[], storedGroups: InstanceGroup[]): LibrarySection[] {
  const groups = withUngrouped(storedGroups);
  const places = new Map(
    groups.flatMap((group) => group.instances.map((id, index) => [id, { groupId: group.id, index }] as const)),
  );
  const placeOf = ({ id }: LibraryEntry) => places.get(id) ?? { groupId: UNGROUPED_ID, index: Number.MAX_SAFE_INTEGER };

  const sections = groups.map((group) => ({
    group,
    items: entries
      .filter((entry) => placeOf(entry).groupId === group.id)
      .sort((a, b) => placeOf(a).index - placeOf(b).index),
  }));
  // Beside the player's own groups an empty section is somewhere to drop an instance; alone it is just empty.
  return sections.filter(({ items }) => items.length > 0 || groups.length > 1);
}

/** The sections that hold any of the matches, each in the order of the matches. */
export function matchingSections(sections: LibrarySection[], matches: LibraryEntry[]): LibrarySection[] {
  return sections
    .map(({ group, items }) => ({ group, items: matches.filter((match) => items.includes(match)) }))
    .filter(({ items }) => items.length > 0);
}

/**
 * Where a move to shown position `index` of a group lands in its stored list: before the entry shown there, among all the
 * group's entries in their displayed order, so that a search hiding some of them does not scatter the rest.
 */
export function placementOf(
  instanceId: string,
  groupId: string,
  index: number,
  sections: LibrarySection[],
  shown: LibrarySection[],
): { members: string[]; index: number } {
  const itemsOf = (list: LibrarySection[]) =>
    (list.find(({ group }) => group.id === groupId)?.items ?? []).map(({ id }) => id).filter((id) => id !== instanceId);
  const members = itemsOf(sections);
  const target = itemsOf(shown)[index];
  const position = target === undefined ? -1 : members.indexOf(target);
  return { members, index: position < 0 ? members.length : position };
}
