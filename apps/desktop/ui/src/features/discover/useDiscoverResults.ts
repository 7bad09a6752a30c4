/**
 * What Discover shows for a search: whatever answer is already at hand at once, then the catalogues' own. A catalogue
 * that failed is asked again every half minute, and sooner when the window comes back, while the other's hits stay.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { failureMessage } from "../../bridge";
import { onWindowReturn } from "../../lib/poller";
import { ignoreFailure } from "../../lib/promises";
import { SECOND } from "../../lib/time";
import { useLiveEffect } from "../../lib/useLiveEffect";
import {
  activeProviders,
  CatalogueSearchError,
  CURSEFORGE_NOT_CONFIGURED,
  forgetSearch,
  mergeProviderErrors,
  peekSearch,
  searchAll,
  searchKey,
  type ProviderErrors,
  type ResultPage,
  type SearchRequest,
} from "../../stores/catalogue";
import { readFirstPage, storeFirstPage } from "./firstPageCache";

const RETRY_DELAY = 30 * SECOND;

interface DiscoverResults {
  result?: ResultPage;
  /** Nothing to show yet. */
  loading: boolean;
  /** The catalogues have not answered this search yet, whatever is shown meanwhile. */
  searching: boolean;
  providerErrors: ProviderErrors;
  error: string;
  retry(): void;
}

function keepable(page: ResultPage): boolean {
  return Object.values(page.providerErrors).every((text) => text === CURSEFORGE_NOT_CONFIGURED);
}

function retryable(errors: ProviderErrors, request: SearchRequest): boolean {
  return activeProviders(request).some((provider) => {
    const text = errors[provider];
    return text !== undefined && text !== CURSEFORGE_NOT_CONFIGURED;
  });
}

export function useDiscoverResults(request: SearchRequest): DiscoverResults {
  const key = searchKey(request);
  const [shown, setShown] = useState<{ key: string; page: ResultPage }>();
  const [settledKey, setSettledKey] = useState<string>();
  const [providerErrors, setProviderErrors] = useState<ProviderErrors>({});
  const [error, setError] = useState("");
  const [attempt, setAttempt] = useState(0);
  const requestRef = useRef(request);
  requestRef.current = request;

  useLiveEffect(
    (live) => {
      const current = requestRef.current;
      const providers = activeProviders(current);
      const show = (page: ResultPage) => live() && setShown({ key, page });
      const known = peekSearch(current) ?? readFirstPage(current);
      if (known) show(known);

      async function run() {
        try {
          const page = await searchAll(current);
          if (!live()) return;
          if (keepable(page)) storeFirstPage(current, page);
          show(page);
          setError("");
          setProviderErrors((previous) => mergeProviderErrors(previous, providers, page.providerErrors));
          const pages = Math.ceil(page.total_hits / current.limit);
          if (Object.keys(page.providerErrors).length === 0 && current.page < pages) {
            const rows = JSON.stringify(page.hits);
            await searchAll({ ...current, page: current.page + 1 }).catch(ignoreFailure);
            // The merged search pairs rows across catalogues as it sees more of both, and rewrites the pages it served
            // in place; a copy is shown so that the change is seen.
            const regrouped = peekSearch(current);
            if (live() && regrouped && JSON.stringify(regrouped.hits) !== rows) {
              const copy = { ...regrouped, hits: [...regrouped.hits] };
              storeFirstPage(current, copy);
              show(copy);
            }
          }
        } catch (failure) {
          if (!live()) return;
          if (failure instanceof CatalogueSearchError) {
            setProviderErrors((previous) => mergeProviderErrors(previous, providers, failure.providerErrors));
          } else {
            setError(failureMessage(failure));
          }
        } finally {
          if (live()) setSettledKey(key);
        }
      }
      void run();
    },
    [key, attempt],
  );

  const retry = useCallback(() => {
    forgetSearch(requestRef.current);
    setAttempt((count) => count + 1);
  }, []);

  const failing = settledKey === key && retryable(providerErrors, request);
  useEffect(() => {
    if (!failing) return;
    const timer = window.setTimeout(() => !document.hidden && retry(), RETRY_DELAY);
    const stopListening = onWindowReturn(retry);
    return () => {
      window.clearTimeout(timer);
      stopListening();
    };
  }, [failing, retry, attempt]);

  // The effect shows what is at hand only after this render; looking now spares a frame of skeleton rows.
  const result = shown?.key === key ? shown.page : (peekSearch(request) ?? readFirstPage(request));
  const searching = settledKey !== key;
  return { result, loading: !result && searching, searching, providerErrors, error, retry };
}
