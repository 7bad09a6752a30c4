/** One rule for every version picker, so that a version reads the same everywhere. */
import { formatCatalogueName } from "./format";

interface LabelledVersion {
  name: string;
  version_number?: string;
  version_type: string;
  loaders: string[];
  game_versions: string[];
}

/** Whether a picker offers content for one instance, or the versions of a modpack. */
type VersionPicker = "instance" | "modpack";

/** An instance's picker only offers what fits, so an ending such as " for Fabric 1.20.1" says nothing. */
function nameWithoutTarget({ name, loaders, game_versions }: LabelledVersion): string {
  const [, title, loader, game] = /^(.+) for (\S+) (\S+)$/.exec(name) ?? [];
  if (!title || !loader || !game) return name;
  const knowsLoader = loaders.some((own) => own.toLowerCase() === loader.toLowerCase());
  return knowsLoader && game_versions.includes(game) ? title : name;
}

export function versionLabel(version: LabelledVersion, picker: VersionPicker = "instance"): string {
  if (picker === "modpack") return version.name;
  const label = version.version_number || version.name;
  return label === version.name ? nameWithoutTarget(version) : label;
}

export function versionOptionText(version: LabelledVersion, picker: VersionPicker = "instance"): string {
  const loaders = picker === "modpack" ? new Set(version.loaders.map((loader) => loader.toLowerCase())) : [];
  const details = [...loaders, version.version_type].map(formatCatalogueName);
  return [versionLabel(version, picker), ...details].join(" · ");
}
