/** Release notes, and the grouping that shows notes repeated across consecutive versions once. */
import { invokeCommand, isDesktopShell, type Version } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { MINUTE } from "../../lib/time";
import type { Provider } from "../../stores/catalogue";

const notes = new ExpiringCache<string>(5 * MINUTE, 64);

export function releaseNotes(provider: Provider, project: string, version: string): Promise<string> {
  return notes.get(`${project}:${version}`, async () => {
    if (provider === "curseforge" && !isDesktopShell()) {
      throw new Error("Open the desktop app to browse CurseForge changelogs.");
    }
    return invokeCommand("project_version_changelog", { project, version });
  });
}

export type NotesState = { text: string } | { error: string } | undefined;

interface ReleaseGroup {
  versions: Version[];
  notes: NotesState;
}

const comparisonForm = (text: string) => text.replace(/\r\n?/g, "\n").trim();

/** Neighbours with equal notes share a group; notes that failed or have not arrived stand alone. */
export function groupReleases(versions: readonly Version[], states: Record<string, NotesState>): ReleaseGroup[] {
  const groups: ReleaseGroup[] = [];
  for (const version of versions) {
    const state = states[version.id];
    const last = groups.at(-1);
    const lastState = last?.notes;
    const same =
      state &&
      "text" in state &&
      lastState &&
      "text" in lastState &&
      comparisonForm(state.text) === comparisonForm(lastState.text);
    if (last && same) last.versions.push(version);
    else groups.push({ versions: [version], notes: state });
  }
  return groups;
}
