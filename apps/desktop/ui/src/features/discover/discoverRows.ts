/** What a result row says besides its own fields: its tags and whether it can be installed where Discover points. */
import type { Instance, ProjectType } from "../../bridge";
import { formatCatalogueName } from "../../lib/format";
import { alternatesOf, MOD_LOADERS, type Hit, type MergedCategory } from "../../stores/catalogue";

const LOADER_TAGS: readonly string[] = MOD_LOADERS;

export interface RowTag {
  key: string;
  title: string;
  icon?: string;
  loader?: boolean;
}

function findCategory(categories: readonly MergedCategory[], tag: string): MergedCategory | undefined {
  const lower = tag.toLowerCase();
  return categories.find(
    (category) =>
      category.name === lower ||
      Object.values(category.sources).includes(tag) ||
      category.title.toLowerCase() === lower,
  );
}

export function rowTags(hit: Hit, categories: readonly MergedCategory[]): RowTag[] {
  const loaders = hit.categories.map((name) => name.toLowerCase()).filter((name) => LOADER_TAGS.includes(name));
  const listed = hit.display_categories.length > 0 ? hit.display_categories : hit.categories;
  const names = [...new Set([...loaders, ...listed.filter((name) => !LOADER_TAGS.includes(name.toLowerCase()))])];
  const tags: RowTag[] = names.map((name) => {
    const category = findCategory(categories, name);
    const loader = LOADER_TAGS.includes(name);
    return { key: name, title: category?.title ?? formatCatalogueName(name), icon: category?.icon, loader };
  });
  if (hit.client_side === "required" && hit.server_side === "unsupported")
    tags.push({ key: "client", title: "Client" });
  return tags;
}

/** How many tags fit in `room` pixels, leaving room for the "+n" marker when some are left over. */
export function fittingTags(widths: readonly number[], room: number, gap: number, marker: number, most = 4): number {
  let used = 0;
  for (let count = 0; count < Math.min(widths.length, most); count++) {
    const next = used + (count > 0 ? gap : 0) + widths[count]!;
    const remaining = widths.length - count - 1;
    if (next + (remaining > 0 ? gap + marker : 0) > room) return count;
    used = next;
  }
  return Math.min(widths.length, most);
}

export function isInstalled(hit: Hit, installed: ReadonlySet<string>): boolean {
  return alternatesOf(hit).some((side) => installed.has(side.project_id));
}

export function canInstall(type: ProjectType, instance: Instance | undefined): boolean {
  return !(type === "mod" && instance?.loader.kind === "vanilla");
}
