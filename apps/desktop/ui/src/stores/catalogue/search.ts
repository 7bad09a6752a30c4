/** Searching whichever catalogues a request names, and fetching ahead so that browsing seldom waits. */
import { failureMessage } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { allowedImageAddress, preloadImage } from "../../lib/imageAddress";
import { ignoreFailure } from "../../lib/promises";
import { MINUTE } from "../../lib/time";
import { mergedCategories } from "./categories";
import { MergedStream } from "./mergedStream";
import { BATCH_SIZE, emptyPage, searchProvider } from "./providerStream";
import { activeProviders, cleanCatalogueRequest, searchKey, type SearchRequest } from "./searchRequest";
import { searchCatalogue } from "./sources";
import { CatalogueSearchError, PROJECT_TYPES, PROVIDERS, type ResultPage } from "./vocabulary";

const PRELOADED_ICONS = 8;

const pages = new ExpiringCache<ResultPage>();
const streams = new ExpiringCache<MergedStream>(5 * MINUTE, 12);

const streamKey = (request: SearchRequest) => searchKey({ ...request, page: 1 });

async function loadPage(request: SearchRequest): Promise<ResultPage> {
  const [provider, second] = activeProviders(request);
  if (!provider) return emptyPage(request);
  if (second) {
    const stream = await streams.get(streamKey(request), () => new MergedStream(request));
    return stream.page(request.page);
  }
  return searchProvider(provider, request).catch((failure: unknown) => {
    throw new CatalogueSearchError({ [provider]: failureMessage(failure) });
  });
}

/** One catalogue's failure is part of the page, and is remembered with it until `forgetSearch`. */
export function searchAll(request: SearchRequest): Promise<ResultPage> {
  return pages.get(searchKey(request), () => loadPage(request));
}

export function peekSearch(request: SearchRequest): ResultPage | undefined {
  return pages.peek(searchKey(request));
}

export function forgetSearch(request: SearchRequest): void {
  pages.clear();
  streams.delete(streamKey(request));
}

async function preloadIcons({ hits }: ResultPage): Promise<void> {
  const icons = hits.slice(0, PRELOADED_ICONS).flatMap((hit) => allowedImageAddress(hit.icon_url) ?? []);
  await Promise.all(icons.map(preloadImage));
}

/** For a search that the player is about to open. */
export function prefetchSearch(request: SearchRequest): void {
  mergedCategories(activeProviders(request), request.type).catch(ignoreFailure);
  searchAll(request).then(preloadIcons).catch(ignoreFailure);
}

/** Fetches the batches with which each type's default search begins. */
export function warmCatalogues(): void {
  for (const type of PROJECT_TYPES) {
    for (const provider of PROVIDERS) {
      searchCatalogue(cleanCatalogueRequest(provider, { type, limit: BATCH_SIZE })).catch(ignoreFailure);
    }
  }
  mergedCategories(PROVIDERS, "modpack").catch(ignoreFailure);
}
