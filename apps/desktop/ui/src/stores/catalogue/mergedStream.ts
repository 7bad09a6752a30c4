/** Both catalogues as one ranked list that grows as pages are asked for. */
import type { SearchSort } from "../../bridge";
import { createLimiter } from "../../lib/limiter";
import { createMatcher, pairMatches, type Match } from "./matcher";
import { ProviderStream, type RankedHit } from "./providerStream";
import { activeProviders, offsetOf, type SearchRequest } from "./searchRequest";
import { CatalogueSearchError, type Hit, type ProviderErrors, type ResultPage } from "./vocabulary";

/** The higher score ranks first. Relevance cannot be compared across catalogues, so their rankings interleave. */
const SCORES: Record<SearchSort, (ranked: RankedHit) => number> = {
  relevance: ({ position }) => -position,
  downloads: ({ hit }) => hit.downloads,
  follows: ({ hit }) => hit.follows,
  newest: ({ hit }) => Date.parse(hit.date_created) || 0,
  updated: ({ hit }) => Date.parse(hit.date_modified) || 0,
};

export class MergedStream {
  readonly #request: SearchRequest;
  readonly #streams: ProviderStream[];
  readonly #findMatches: (hits: Hit[]) => Promise<Match[]>;
  readonly #inTurn = createLimiter(1);

  readonly #matches: Match[] = [];
  #partners = new Map<Hit, Hit>();
  /** Every hit taken from the streams, in rank order. */
  readonly #ranked: Hit[] = [];
  /** The rows to show, by the hit that leads each: a pair stands where its better-ranked side does. */
  readonly #rows = new Map<Hit, Hit>();
  readonly #servedPages: ResultPage[] = [];

  constructor(request: SearchRequest) {
    this.#request = request;
    this.#streams = activeProviders(request).map((provider) => new ProviderStream(provider, request));
    this.#findMatches = createMatcher(request.type);
  }

  /** A pair that is only found later changes the pages served before, in place. */
  page(page: number): Promise<ResultPage> {
    return this.#inTurn(async () => {
      const { limit } = this.#request;
      const partnersBefore = this.#partners;
      await this.#growTo(page * limit);
      if (this.#partners !== partnersBefore) {
        for (const served of this.#servedPages) Object.assign(served, this.#cut(served.offset));
      }

      const providerErrors = this.#providerErrors();
      if (this.#rows.size === 0 && this.#streams.every(({ error }) => error !== undefined)) {
        throw new CatalogueSearchError(providerErrors);
      }
      const result = { ...this.#cut(offsetOf({ page, limit })), providerErrors };
      this.#servedPages.push(result);
      return result;
    });
  }

  async #growTo(length: number): Promise<void> {
    while (this.#rows.size < length) {
      if (this.#streams.some((stream) => stream.needsRefill)) {
        await this.#refill();
        continue;
      }
      const best = this.#takeBest();
      if (!best) return;
      this.#ranked.push(best);
      this.#addRow(best);
    }
  }

  async #refill(): Promise<void> {
    const empty = this.#streams.filter((stream) => stream.needsRefill);
    const hits = (await Promise.all(empty.map((stream) => stream.refill()))).flat();
    // Matching costs a request per hit, which is wasted while one catalogue has nothing to offer.
    if (hits.length > 0 && this.#streams.every(({ total }) => total > 0)) this.#regroup(await this.#findMatches(hits));
  }

  /** A tie goes to the provider listed first. */
  #takeBest(): Hit | undefined {
    const score = SCORES[this.#request.sort];
    const nextScore = ({ buffer: [next] }: ProviderStream) => (next ? score(next) : -Infinity);
    const best = this.#streams.reduce((leader, stream) => (nextScore(stream) > nextScore(leader) ? stream : leader));
    return best.buffer.shift()?.hit;
  }

  #addRow(hit: Hit): void {
    const alternate = this.#partners.get(hit);
    if (!alternate) this.#rows.set(hit, hit);
    else if (!this.#rows.has(alternate)) this.#rows.set(hit, { ...hit, alternate });
  }

  #regroup(matches: Match[]): void {
    this.#matches.push(...matches);
    const partners = pairMatches(this.#matches);
    const held = this.#partners;
    if (partners.size === held.size && [...partners].every(([hit, partner]) => held.get(hit) === partner)) return;

    this.#partners = partners;
    this.#rows.clear();
    this.#ranked.forEach((hit) => this.#addRow(hit));
  }

  #cut(offset: number): Omit<ResultPage, "providerErrors"> {
    const hits = [...this.#rows.values()].slice(offset, offset + this.#request.limit);
    const pairs = this.#partners.size / 2;
    return { hits, total_hits: this.#streams.reduce((sum, { total }) => sum + total, 0) - pairs, offset };
  }

  #providerErrors(): ProviderErrors {
    const failed = this.#streams.filter(({ error }) => error !== undefined);
    return Object.fromEntries(failed.map(({ provider, error }) => [provider, error]));
  }
}
