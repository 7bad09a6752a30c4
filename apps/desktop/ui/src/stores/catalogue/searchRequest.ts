/**
 * A search as the address bar holds it. Cleaning gives each search one spelling, with its keys in one order, so that
 * its JSON text can be a cache key.
 */
import type { ModLoaderKind, ProjectType, SearchSort } from "../../bridge";
import { hasLoaders, PROJECT_TYPES, PROVIDERS, SORTS, type Provider } from "./vocabulary";

interface SearchTerms {
  type: ProjectType;
  q: string;
  sort: SearchSort;
  /** A game version, or "". */
  game: string;
  loaders: ModLoaderKind[];
  categories: string[];
  /** Counted from 1. */
  page: number;
  limit: number;
}

/** Its categories are the slugs of the merged list. */
export interface SearchRequest extends SearchTerms {
  /** Empty means all. */
  providers: Provider[];
  excludedProviders: Provider[];
}

/** Its categories are the catalogue's own names. */
export interface CatalogueRequest extends SearchTerms {
  provider: Provider;
}

type UncleanSearch = Partial<Record<keyof SearchRequest | "loader" | "provider", unknown>>;

export const MOD_LOADERS: readonly ModLoaderKind[] = ["fabric", "forge", "neoforge"];

const MAX_PAGE = 10_000;
const CURSEFORGE_MAX_RESULTS = 10_000;
const CATEGORY_SLUG = /^[a-z0-9-]+$/;
const OWN_CATEGORY: Record<Provider, RegExp> = { modrinth: /^[a-z0-9+-]+$/, curseforge: /^[1-9]\d*$/ };

function oneOf<T>(choices: readonly T[], value: unknown, fallback: T): T {
  return choices.find((choice) => choice === value) ?? fallback;
}

function someOf<T>(choices: readonly T[], values: unknown): T[] {
  const chosen = [values].flat();
  return choices.filter((choice) => chosen.includes(choice));
}

export function sortChoices(providers: readonly Provider[]): SearchSort[] {
  return providers.includes("curseforge") ? SORTS.filter((sort) => sort !== "follows") : SORTS;
}

export function limitChoices(providers: readonly Provider[]): number[] {
  return providers.includes("curseforge") ? [20, 40] : [20, 40, 60];
}

export function maxCategories(providers: readonly Provider[]): number {
  return providers.includes("curseforge") ? 10 : 20;
}

function cleanCategories(values: unknown, pattern: RegExp): string[] {
  const names = [values].flat().filter((value): value is string => typeof value === "string" && pattern.test(value));
  return [...new Set(names)].sort();
}

function cleanPage(page: unknown, limit: number, providers: readonly Provider[]): number {
  if (typeof page !== "number" || !Number.isSafeInteger(page) || page < 1) return 1;
  const onlyCurseForge = providers.length === 1 && providers[0] === "curseforge";
  return Math.min(page, onlyCurseForge ? Math.floor(CURSEFORGE_MAX_RESULTS / limit) : MAX_PAGE);
}

function cleanTerms(search: UncleanSearch, providers: readonly Provider[], category: RegExp): SearchTerms {
  const type = oneOf(PROJECT_TYPES, search.type, "modpack");
  const limit = oneOf(limitChoices(providers), search.limit, 20);
  return {
    type,
    q: typeof search.q === "string" ? Array.from(search.q).slice(0, 200).join("") : "",
    sort: oneOf(sortChoices(providers), search.sort, "downloads"),
    game: typeof search.game === "string" && /^[\w.-]+$/.test(search.game) ? search.game : "",
    loaders: hasLoaders(type) ? someOf(MOD_LOADERS, search.loaders ?? search.loader) : [],
    categories: cleanCategories(search.categories, category).slice(0, maxCategories(providers)),
    page: cleanPage(search.page, limit, providers),
    limit,
  };
}

export function activeProviders(request: Pick<SearchRequest, "providers" | "excludedProviders">): Provider[] {
  const chosen = request.providers.length > 0 ? request.providers : PROVIDERS;
  return chosen.filter((provider) => !request.excludedProviders.includes(provider));
}

/** Whatever is missing or invalid takes its default. */
export function cleanSearch(search: UncleanSearch): SearchRequest {
  const providers = someOf(PROVIDERS, search.providers ?? search.provider);
  const excludedProviders = someOf(PROVIDERS, search.excludedProviders).filter((name) => !providers.includes(name));
  const choice = { providers, excludedProviders };
  return { ...cleanTerms(search, activeProviders(choice), CATEGORY_SLUG), ...choice };
}

export function cleanCatalogueRequest(provider: Provider, search: UncleanSearch): CatalogueRequest {
  return { ...cleanTerms(search, [provider], OWN_CATEGORY[provider]), provider };
}

/** Equal for two requests exactly when they are the same search. */
export function searchKey(request: SearchRequest): string {
  const providers = activeProviders(request);
  return JSON.stringify({ ...cleanTerms(request, providers, CATEGORY_SLUG), providers });
}

export function offsetOf({ page, limit }: Pick<SearchTerms, "page" | "limit">): number {
  return (page - 1) * limit;
}
