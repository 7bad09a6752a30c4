/**
 * What the log benchmarks read in the page. Each function runs there on its own, as the driver sends its text.
 */

/** The number after the last flood line built, which stands at the end of a region that follows its end; 0 before one is. */
export function lastFloodLine(): number {
  const texts = [...document.querySelectorAll(".log-region .log-text")].map(({ textContent }) => textContent ?? "");
  const last = texts.findLast((text) => /Flood line \d+$/.test(text));
  return last ? Number(/(\d+)$/.exec(last)![1]) + 1 : 0;
}
