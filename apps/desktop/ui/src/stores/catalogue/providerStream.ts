/** One catalogue's side of a search, read a batch at a time. */
import { failureMessage } from "../../bridge";
import { translateCategories } from "./categories";
import { cleanCatalogueRequest, offsetOf, type SearchRequest } from "./searchRequest";
import { searchCatalogue } from "./sources";
import type { Hit, Provider, ResultPage } from "./vocabulary";

export const BATCH_SIZE = 40;

export function emptyPage(request: SearchRequest): ResultPage {
  return { hits: [], total_hits: 0, offset: offsetOf(request), providerErrors: {} };
}

export async function searchProvider(provider: Provider, request: SearchRequest): Promise<ResultPage> {
  const categories = await translateCategories(provider, request.type, request.categories);
  if (!categories) return emptyPage(request);
  return searchCatalogue(cleanCatalogueRequest(provider, { ...request, categories }));
}

export interface RankedHit {
  hit: Hit;
  /** Its place in its own catalogue's ranking. */
  position: number;
}

export class ProviderStream {
  readonly provider: Provider;
  /** Read, but not yet taken into the merged list. */
  buffer: RankedHit[] = [];
  total = 0;
  error: string | undefined;

  readonly #request: SearchRequest;
  readonly #seen = new Set<string>();
  #batchesRead = 0;
  #exhausted = false;

  constructor(provider: Provider, request: SearchRequest) {
    this.provider = provider;
    this.#request = request;
  }

  get needsRefill(): boolean {
    return this.buffer.length === 0 && !this.#exhausted;
  }

  /** Answers the hits it read. A failure ends the stream with what it has so far. */
  async refill(): Promise<Hit[]> {
    try {
      const page = ++this.#batchesRead;
      const { hits, total_hits } = await searchProvider(this.provider, { ...this.#request, page, limit: BATCH_SIZE });
      this.total = total_hits;
      this.#exhausted = hits.length === 0 || page * BATCH_SIZE >= total_hits;

      // A ranking that shifts between two batches repeats a project.
      const ranked = hits.map((hit, index) => ({ hit, position: (page - 1) * BATCH_SIZE + index }));
      this.buffer = ranked.filter(({ hit }) => !this.#seen.has(hit.project_id));
      hits.forEach((hit) => this.#seen.add(hit.project_id));
    } catch (failure) {
      this.error = failureMessage(failure);
      this.total = this.#seen.size;
      this.#exhausted = true;
    }
    return this.buffer.map(({ hit }) => hit);
  }
}
