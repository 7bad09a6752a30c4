/**
 * What the log benchmarks read in the page. Each function runs there on its own, as the driver sends its text.
 */

/** The number after the last flood line built, which stands at the end of a region that follows its end; 0 before one is. */
export function lastFloodLine(): number {
  const texts = [...document.querySelectorAll(".log-region .log-text")].map(({ textContent }) => textContent ?? "");
  const last = texts.findLast((text) => /Flood line \d+$/.test(text));
  return last ? Number(/(\d+)$/.exec(last)![1]) + 1 : 0;
}

/**
 * How many entries the log region in front shows, as the page's own view holds them; and with a `needle`, the least
 * that a search for it costs in the page's engine: one plain pass of `indexOf` over the same texts that the page's
 * search looks through, those of the store of every line read, all at once. The pass is timed in the page, and counts
 * its matches.
 */
export function logList(needle: string | null): { shown: number; took: number; matches: number } {
  type Store = { blocks: { texts: string[] | null; joined: string }[] };
  type Fiber = { memoizedProps?: { entries?: { length: number; store?: Store } }; return: Fiber | null };
  const frame = document.querySelector(".log-region-frame:not([data-leaving])");
  const key = frame && Object.keys(frame).find((name) => name.startsWith("__reactFiber$"));
  let fiber = key ? (frame as unknown as Record<string, Fiber>)[key]! : null;
  while (fiber && !fiber.memoizedProps?.entries?.store) fiber = fiber.return;
  const entries = fiber?.memoizedProps?.entries;
  if (!entries?.store) throw new Error("No log region shows a list of entries");
  if (needle === null) return { shown: entries.length, took: 0, matches: 0 };

  const { blocks } = entries.store;
  const start = performance.now();
  let matches = 0;
  const count = (text: string) => {
    for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) matches++;
  };
  for (const block of blocks) {
    if (block.texts) for (const text of block.texts) count(text);
    else count(block.joined);
  }
  return { shown: entries.length, took: performance.now() - start, matches };
}
