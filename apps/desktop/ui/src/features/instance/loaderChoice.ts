/** Which loader version goes with a game version. A list of versions counts only for the pair that it was asked for. */
import type { Instance, LoaderVersion } from "../../bridge";
import type { SearchableOption } from "../../components/forms/SearchableSelect";

type Setup = Pick<Instance, "game_version" | "loader">;

export interface LoaderAnswer {
  pair: string;
  versions: LoaderVersion[];
}

export function pairOf({ game_version, loader }: Setup): string {
  return `${loader.kind} ${game_version}`;
}

function loaderVersionOf({ loader }: Setup): string {
  return loader.kind === "vanilla" ? "" : loader.version;
}

function isListed(versions: LoaderVersion[], wanted: string): boolean {
  return versions.some(({ version }) => version === wanted);
}

function suggestionOf(versions: LoaderVersion[]): LoaderVersion | undefined {
  return versions.find(({ recommended }) => recommended) ?? versions.find(({ latest }) => latest);
}

/** The draft with a loader version that fits the answer. What the saved record holds is never second-guessed. */
export function fitLoaderVersion<Draft extends Setup>(draft: Draft, saved: Setup, answer: LoaderAnswer): Draft {
  if (draft.loader.kind === "vanilla" || pairOf(draft) !== answer.pair) return draft;
  const { kind, version } = draft.loader;
  const asSaved = pairOf(saved) === answer.pair && version === loaderVersionOf(saved);
  if (asSaved || isListed(answer.versions, version)) return draft;
  const fitting = suggestionOf(answer.versions) ?? answer.versions[0];
  return { ...draft, loader: { kind, version: fitting?.version ?? "" } };
}

export function isLoaderChoicePending(draft: Setup, saved: Setup, answer: LoaderAnswer | undefined): boolean {
  if (draft.loader.kind === "vanilla") return false;
  if (draft.loader.version === "") return true;
  if (pairOf(draft) === pairOf(saved)) return false;
  return answer?.pair !== pairOf(draft) || !isListed(answer.versions, draft.loader.version);
}

export function loaderVersionOptions(versions: LoaderVersion[], current: string, loading: boolean): SearchableOption[] {
  const suggestion = suggestionOf(versions);
  const note = suggestion?.recommended ? "Recommended" : "Latest";
  const options = versions.map((each) => ({
    value: each.version,
    label: each.version,
    recommendation: each === suggestion ? note : undefined,
  }));
  if (isListed(versions, current)) return options;
  return [{ value: current, label: current || (loading ? "Loading…" : "No compatible version") }, ...options];
}
