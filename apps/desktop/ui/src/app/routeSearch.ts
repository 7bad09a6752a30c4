// The query keys of the routes. A key that fails its rule is dropped, which the router wants said as `undefined`.
import type { SearchSchemaInput } from "@tanstack/react-router";
import type { ContentKind } from "../bridge";
import { cleanSearch, type SearchRequest } from "../stores/catalogue/searchRequest";

type Query = Record<string, unknown>;

export const INSTANCE_TABS = ["overview", "mods", "settings", "logs"] as const;
const CONTENT_KINDS: readonly ContentKind[] = ["mod", "resourcepack", "datapack", "shader"];
const PROJECT_ID = /^(cf:\d+|[\w-]+)$/;

export type InstanceTab = (typeof INSTANCE_TABS)[number];

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

export function librarySearch(query: Query): { q?: string } {
  return { q: nonEmptyText(query.q) };
}

export function screenshotSearch(query: Query): { shot?: string } {
  return { shot: nonEmptyText(query.shot) };
}

export function instanceSearch(query: Query): { tab?: InstanceTab; content?: ContentKind } {
  return {
    tab: INSTANCE_TABS.find((tab) => tab === query.tab),
    content: CONTENT_KINDS.find((kind) => kind === query.content),
  };
}

export interface DiscoverSearch extends SearchRequest {
  project?: string;
}

/** Links may leave any key out; screens get them all. */
export function discoverSearch(query: Partial<DiscoverSearch> & SearchSchemaInput): DiscoverSearch {
  const project = nonEmptyText(query.project);
  return { ...cleanSearch(query), project: project && PROJECT_ID.test(project) ? project : undefined };
}
