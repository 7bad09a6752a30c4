/**
 * The rows of a content folder. A row keeps its identity when its file is disabled or enabled, so it is keyed by the
 * name without ".disabled"; only when both forms lie side by side does each keep its own on-disk name.
 */
import type { ContentDetails, ContentFile } from "../../bridge";

export interface ContentRow {
  key: string;
  file: ContentFile;
  details?: ContentDetails;
}

export function baseName(filename: string): string {
  return filename.endsWith(".disabled") ? filename.slice(0, -".disabled".length) : filename;
}

export function rowsOf(files: readonly ContentFile[], details: readonly ContentDetails[]): ContentRow[] {
  const counts = new Map<string, number>();
  for (const { filename } of files) counts.set(baseName(filename), (counts.get(baseName(filename)) ?? 0) + 1);
  const byName = new Map(details.map((entry) => [entry.filename, entry]));
  return files.map((file) => {
    const base = baseName(file.filename);
    const twin = (counts.get(base) ?? 0) > 1;
    const entry =
      byName.get(file.filename) ?? (twin ? undefined : (byName.get(base) ?? byName.get(`${base}.disabled`)));
    return { key: twin ? file.filename : base, file, details: entry };
  });
}

export type ContentSort = "name" | "name-desc" | "size" | "size-asc" | "enabled" | "disabled";

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function byName(a: ContentRow, b: ContentRow): number {
  const nameA = a.details?.name || baseName(a.file.filename);
  const nameB = b.details?.name || baseName(b.file.filename);
  return collator.compare(nameA, nameB) || collator.compare(baseName(a.file.filename), baseName(b.file.filename));
}

export function filterAndSort(
  rows: readonly ContentRow[],
  text: string,
  sort: ContentSort,
  bundled: boolean | null,
): ContentRow[] {
  const wanted = text.trim().toLowerCase();
  const matching = rows.filter((row) => {
    if (bundled !== null && row.file.bundled !== bundled) return false;
    const haystack = [baseName(row.file.filename), row.details?.name ?? "", row.details?.version ?? ""].join(" ");
    return haystack.toLowerCase().includes(wanted);
  });
  const order: Record<ContentSort, (a: ContentRow, b: ContentRow) => number> = {
    name: byName,
    "name-desc": (a, b) => byName(b, a),
    size: (a, b) => b.file.size - a.file.size || byName(a, b),
    "size-asc": (a, b) => a.file.size - b.file.size || byName(a, b),
    enabled: (a, b) => Number(b.file.enabled) - Number(a.file.enabled) || byName(a, b),
    disabled: (a, b) => Number(a.file.enabled) - Number(b.file.enabled) || byName(a, b),
  };
  return matching.toSorted(order[sort]);
}

/** "Folder", whole KiB rounded up below 1 MiB, else MiB with one decimal. */
export function sizeText(file: Pick<ContentFile, "size" | "is_directory">): string {
  if (file.is_directory) return "Folder";
  if (file.size >= 1024 * 1024) return `${(file.size / (1024 * 1024)).toFixed(1)} MiB`;
  return `${Math.ceil(file.size / 1024)} KiB`;
}

function resolver(files: readonly ContentFile[]) {
  const byName = new Map<string, ContentFile>();
  for (const file of files) byName.set(file.filename, file);
  return (name: string) => byName.get(name) ?? byName.get(baseName(name)) ?? byName.get(`${baseName(name)}.disabled`);
}

/** Everything that requires the file directly or through other installed files; the file itself is not included. */
export function dependentsOf(files: readonly ContentFile[], filename: string): string[] {
  const find = resolver(files);
  const seen = new Set<string>([filename]);
  const queue = [filename];
  const found: string[] = [];
  while (queue.length > 0) {
    const file = find(queue.shift()!);
    for (const name of file?.required_by ?? []) {
      const dependent = find(name);
      if (!dependent || seen.has(dependent.filename)) continue;
      seen.add(dependent.filename);
      found.push(dependent.filename);
      queue.push(dependent.filename);
    }
  }
  return found;
}

/** Managed dependencies that nothing left behind would require once `removing` is gone. */
export function cleanupCandidates(files: readonly ContentFile[], removing: readonly string[]): string[] {
  const find = resolver(files);
  const gone = new Set(removing.map((name) => find(name)?.filename ?? name));
  // A file that names B in its `required_by` is a dependency of B.
  const dependenciesOf = (name: string) =>
    files.filter((file) => file.required_by.some((by) => find(by)?.filename === name));

  const candidates = new Set<string>();
  const walk = [...gone];
  while (walk.length > 0) {
    for (const dependency of dependenciesOf(walk.shift()!)) {
      if (!dependency.dependency || gone.has(dependency.filename) || candidates.has(dependency.filename)) continue;
      candidates.add(dependency.filename);
      walk.push(dependency.filename);
    }
  }
  const stillNeeded = new Set<string>();
  const keep = files
    .filter((file) => !gone.has(file.filename) && !candidates.has(file.filename))
    .map((file) => file.filename);
  while (keep.length > 0) {
    for (const dependency of dependenciesOf(keep.shift()!)) {
      if (gone.has(dependency.filename) || stillNeeded.has(dependency.filename)) continue;
      stillNeeded.add(dependency.filename);
      keep.push(dependency.filename);
    }
  }
  return [...candidates].filter((name) => !stillNeeded.has(name));
}

/** A stretch of the table: rows built, or the height of rows left out. */
type TableStretch = { rows: [number, number] } | { gap: number };

/**
 * The stretches of a table that builds only the rows in [first, last), and also the row at `kept` (the focused one,
 * so that focus and the screen reader's place survive its scrolling out of view), with gaps holding the others' place.
 */
export function tableStretches(count: number, first: number, last: number, kept = -1): TableStretch[] {
  const ranges: [number, number][] = [[first, last]];
  if (kept >= 0 && kept < count && (kept < first || kept >= last)) {
    ranges.push([kept, kept + 1]);
    ranges.sort((a, b) => a[0] - b[0]);
  }
  const stretches: TableStretch[] = [];
  let at = 0;
  for (const [start, end] of ranges) {
    if (start >= end) continue;
    if (start > at) stretches.push({ gap: start - at });
    stretches.push({ rows: [start, end] });
    at = end;
  }
  if (count > at) stretches.push({ gap: count - at });
  return stretches;
}
