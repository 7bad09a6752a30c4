/** The words and records that the catalogue screens share. */
import type { Project, ProjectType, SearchSort } from "../../bridge";

export type Provider = "modrinth" | "curseforge";

/** Wherever the catalogues meet, they stand in this order. */
export const PROVIDERS: readonly Provider[] = ["modrinth", "curseforge"];

export const PROJECT_TYPE_LABELS: Record<ProjectType, string> = {
  modpack: "Modpacks",
  mod: "Mods",
  resourcepack: "Resource Packs",
  datapack: "Data Packs",
  shader: "Shaders",
};

export const SORT_LABELS: Record<SearchSort, string> = {
  relevance: "Relevance",
  downloads: "Downloads",
  follows: "Followers",
  newest: "Newest",
  updated: "Recently updated",
};

export const PROJECT_TYPES = Object.keys(PROJECT_TYPE_LABELS) as ProjectType[];
export const SORTS = Object.keys(SORT_LABELS) as SearchSort[];

/** Screens show this failure as a notice, and never retry it. */
export const CURSEFORGE_NOT_CONFIGURED =
  "CurseForge access is not configured for this build yet. Use Modrinth for now.";

export interface Hit extends Project {
  provider: Provider;
  /** The same project in the other catalogue. */
  alternate?: Hit;
}

export type ProviderErrors = Partial<Record<Provider, string>>;

export interface ResultPage {
  hits: Hit[];
  total_hits: number;
  offset: number;
  providerErrors: ProviderErrors;
}

/** Every catalogue that was searched failed. */
export class CatalogueSearchError extends Error {
  readonly providerErrors: ProviderErrors;

  constructor(providerErrors: ProviderErrors) {
    super(Object.values(providerErrors).join("\n"));
    this.providerErrors = providerErrors;
  }
}

export function providerName(provider: Provider): string {
  return provider === "modrinth" ? "Modrinth" : "CurseForge";
}

export function otherProvider(provider: Provider): Provider {
  return provider === "modrinth" ? "curseforge" : "modrinth";
}

export function hasLoaders(type: ProjectType): boolean {
  return type === "mod" || type === "modpack";
}

/** The hit alone, or both sides of a pair with Modrinth's first. */
export function alternatesOf(hit: Hit): Hit[] {
  if (!hit.alternate) return [hit];
  return hit.provider === "modrinth" ? [hit, hit.alternate] : [hit.alternate, hit];
}

/** Takes the word of `next` for the listed providers and keeps that of `previous` for the others. */
export function mergeProviderErrors(
  previous: ProviderErrors,
  providers: readonly Provider[],
  next: ProviderErrors = {},
): ProviderErrors {
  const merged: ProviderErrors = {};
  for (const provider of PROVIDERS) {
    const text = (providers.includes(provider) ? next : previous)[provider];
    if (text) merged[provider] = text;
  }
  return merged;
}
