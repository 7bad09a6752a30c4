import type { GameVersion } from "../../bridge";
import { SearchableSelect } from "../../components/forms/SearchableSelect";

/** The ids of the releases, newest first. */
export function releaseIds(versions: GameVersion[]): string[] {
  return versions.filter(({ kind }) => kind === "release").map(({ id }) => id);
}

interface GameVersionSelectProps {
  versions: GameVersion[];
  value: string;
  onChange: (version: string) => void;
  disabled?: boolean;
  loading?: boolean;
}

export function GameVersionSelect({ versions, value, onChange, disabled, loading }: GameVersionSelectProps) {
  const releases = releaseIds(versions);
  const offered = value && !releases.includes(value) ? [value, ...releases] : releases;
  const options = offered.map((id) => ({ value: id, label: id === releases[0] ? `${id} (latest release)` : id }));
  return (
    <SearchableSelect
      label="Minecraft version"
      showLabel
      required
      placeholder={loading ? "Loading versions…" : "Select a version"}
      value={value}
      options={options}
      onChange={onChange}
      disabled={disabled || releases.length === 0}
    />
  );
}
