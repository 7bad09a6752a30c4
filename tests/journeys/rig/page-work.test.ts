/** The benchmarks' meter of the page's work, in the launcher's window. */
import { installWorkMeter } from "../../../bench/rig/page-work";
import { expect, test, waitFor } from ".";

/**
 * The middle reading of `count` changes that each keep the page busy for `busy` milliseconds, over two frames: the
 * middle, as a single reading strays by a millisecond or two with the clock's rounding and the machine's load.
 */
function middleOfChanges(busy: number, count: number): Promise<number> {
  return (async () => {
    const readings: number[] = [];
    for (let change = 0; change < count; change++) {
      const reading = await window.pageWork!(() => {
        const end = performance.now() + busy;
        while (performance.now() < end);
      }, 2);
      readings.push(reading);
    }
    return readings.sort((a, b) => a - b)[Math.floor(count / 2)]!;
  })();
}

test("the meter reads an empty change as nothing and a busy one as its time", async ({ page }) => {
  await waitFor(() => page.evaluate(() => !document.getElementById("startup-screen")), "the library");
  await page.evaluate(installWorkMeter);
  const empty = await page.evaluate(middleOfChanges, 0, 31);
  const busy = await page.evaluate(middleOfChanges, 15, 31);
  // The meter reads an empty change as 2.5 to 3 ms, and far more on a loaded machine, unless it takes off its own cost.
  expect(empty).toBeLessThan(2.5);
  expect(busy).toBeGreaterThan(12);
  expect(busy).toBeLessThan(18);
});
