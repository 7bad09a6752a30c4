/**
 * The first page of each type's default search and of its latest other search, kept in local storage for a day so that
 * Discover opens with results before any catalogue answers. Whatever is stored is checked as if it came from outside.
 */
import { readStoredText, writeStoredText } from "../../lib/localStore";
import { DAY } from "../../lib/time";
import { cleanSearch, searchKey, type Hit, type ResultPage, type SearchRequest } from "../../stores/catalogue";

const MAX_TEXT = 192 * 1024;
const PROVIDER_NAMES = ["modrinth", "curseforge"];

interface StoredPage {
  savedAt: number;
  query: string;
  hits: Hit[];
  total: number;
}

function isDefaultSearch(request: SearchRequest): boolean {
  return searchKey(request) === searchKey(cleanSearch({ type: request.type }));
}

function storageKey(request: SearchRequest): string {
  return `velmor-discover-v1:${request.type}:${isDefaultSearch(request) ? "default" : "filtered"}`;
}

const isText = (value: unknown): value is string => typeof value === "string";
const isTextList = (value: unknown) => Array.isArray(value) && value.every(isText);
const isCount = (value: unknown) => typeof value === "number" && Number.isFinite(value);

function isRow(row: unknown, nested = false): row is Hit {
  if (typeof row !== "object" || row === null) return false;
  const hit = row as Record<string, unknown>;
  const texts = ["project_id", "title", "author", "description", "date_modified", "client_side", "server_side"];
  return (
    PROVIDER_NAMES.includes(hit.provider as string) &&
    texts.every((field) => isText(hit[field])) &&
    (hit.icon_url === null || isText(hit.icon_url)) &&
    isCount(hit.downloads) &&
    isCount(hit.follows) &&
    isTextList(hit.categories) &&
    isTextList(hit.display_categories) &&
    (hit.alternate === undefined || (!nested && isRow(hit.alternate, true)))
  );
}

function isStoredPage(value: unknown, request: SearchRequest, now: number): value is StoredPage {
  if (typeof value !== "object" || value === null) return false;
  const { savedAt, query, hits, total } = value as Partial<Record<keyof StoredPage, unknown>>;
  if (query !== searchKey(request) || typeof savedAt !== "number" || !Number.isFinite(savedAt)) return false;
  const age = now - savedAt;
  if (age < 0 || age >= DAY || !Array.isArray(hits) || hits.length > request.limit) return false;
  return Number.isSafeInteger(total) && (total as number) >= hits.length && hits.every((hit) => isRow(hit));
}

/** Only a first page is ever kept. */
export function readFirstPage(request: SearchRequest, now = Date.now()): ResultPage | undefined {
  if (request.page !== 1) return undefined;
  const text = readStoredText(storageKey(request));
  if (!text || text.length > MAX_TEXT) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (!isStoredPage(value, request, now)) return undefined;
  return { hits: value.hits, total_hits: value.total, offset: 0, providerErrors: {} };
}

/** A page that is too large, or that storage refuses, is simply not kept. */
export function storeFirstPage(request: SearchRequest, page: ResultPage, now = Date.now()): void {
  if (request.page !== 1) return;
  const stored: StoredPage = { savedAt: now, query: searchKey(request), hits: page.hits, total: page.total_hits };
  const text = JSON.stringify(stored);
  if (text.length <= MAX_TEXT) writeStoredText(storageKey(request), text);
}
