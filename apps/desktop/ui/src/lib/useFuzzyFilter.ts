// The fuzzy search, for a screen that needs it only once the player searches: it loads beside the first script, so
// that the library's first frame does not wait for it.
import { useEffect, useState } from "react";

type FuzzyFilter = typeof import("./fuzzyFilter").fuzzyFilter;

let loaded: FuzzyFilter | undefined;
const loading = import("./fuzzyFilter").then((module) => (loaded = module.fuzzyFilter));

/** Nothing until the search has loaded. */
export function useFuzzyFilter(): FuzzyFilter | undefined {
  const [filter, setFilter] = useState(() => loaded);
  useEffect(() => {
    if (!filter) void loading.then((found) => setFilter(() => found));
  }, [filter]);
  return filter;
}
