/** The benchmarks' meter of the page's work, in the launcher's window. */
import { PageWork } from "../../../bench/rig/page-work";
import { expect, test, waitFor } from ".";

/**
 * Changes that cost nothing, script of a number of steps, and a repaint of the whole window through a blur. The script
 * is counted in steps of work rather than timed by the page's clock, so that a loaded machine, which takes the page's
 * thread away while it runs, cannot change what it costs.
 */
function installChanges(): void {
  let [blurred, sink] = [false, 0];
  window.pageChanges = {
    none: () => {},
    script: (steps) => {
      for (let step = 0; step < steps; step++) sink = (sink * 31 + step) | 0;
    },
    painting: () => {
      blurred = !blurred;
      document.body.style.filter = blurred ? "blur(6px)" : "";
    },
  };
  window.addEventListener("pagehide", () => console.log(sink));
}

test("the meter reads 1 ms and 15 ms of script as such, nothing as nothing, and counts a repaint", async ({
  app,
  page,
}) => {
  await waitFor(() => page.evaluate(() => !document.getElementById("startup-screen")), "the library");
  const meter = await PageWork.attach(app);
  await page.evaluate(installChanges);
  const mean = async (name: string, step = 0) => {
    let total = 0;
    for (let change = 0; change < 20; change++) total += await meter.work(name, step);
    return total / 20;
  };
  // What a step of script costs, from so many in one call that the call's own cost is lost in them.
  const steps = 50_000_000;
  await page.evaluate((count) => window.pageChanges!.script!(count), steps / 10);
  const start = meter.threadTime();
  await page.evaluate((count) => window.pageChanges!.script!(count), steps);
  const perStep = (meter.threadTime() - start) / steps;
  expect(perStep).toBeGreaterThan(0);

  expect(Math.abs(await mean("none"))).toBeLessThan(0.75);
  expect(Math.abs((await mean("script", Math.round(1 / perStep))) - 1)).toBeLessThan(0.5);
  // A step costs a little more on a loaded machine, whose other work crowds the processor's caches.
  expect(Math.abs((await mean("script", Math.round(15 / perStep))) - 15)).toBeLessThan(2);
  expect(await mean("painting")).toBeGreaterThan(5);
});
