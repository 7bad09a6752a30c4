/** The benchmarks' meter of the page's work, in the launcher's window. */
import { PageWork } from "../../../bench/rig/page-work";
import { expect, test, waitFor } from ".";

/**
 * Changes that cost nothing, a fixed amount of script, and a repaint of the whole window through a blur. The script
 * is counted in steps of work rather than timed by the page's clock, so that a loaded machine, which takes the page's
 * thread away while it runs, cannot change what it costs.
 */
function installChanges(): void {
  let [blurred, sink] = [false, 0];
  const script = () => {
    for (let step = 0; step < 1_000_000; step++) sink = (sink * 31 + step) | 0;
  };
  window.pageChanges = {
    none: () => {},
    script,
    scripts: (count) => {
      for (let run = 0; run < count; run++) script();
    },
    painting: () => {
      blurred = !blurred;
      document.body.style.filter = blurred ? "blur(6px)" : "";
    },
  };
  window.addEventListener("pagehide", () => console.log(sink));
}

test("the meter reads the page's own work for a change, its painting included", async ({ app, page }) => {
  await waitFor(() => page.evaluate(() => !document.getElementById("startup-screen")), "the library");
  const meter = await PageWork.attach(app);
  await page.evaluate(installChanges);
  const mean = async (name: string) => {
    let total = 0;
    for (let step = 0; step < 20; step++) total += await meter.work(name, step);
    return total / 20;
  };
  // What the script costs, from its running many times over in one call, which leaves the call's own cost negligible.
  await page.evaluate(() => window.pageChanges!.scripts!(5));
  const start = meter.threadTime();
  await page.evaluate(() => window.pageChanges!.scripts!(40));
  const script = (meter.threadTime() - start) / 40;
  expect(script).toBeGreaterThan(5);

  expect(Math.abs(await mean("none"))).toBeLessThan(0.75);
  expect(Math.abs((await mean("script")) - script)).toBeLessThan(1);
  expect(await mean("painting")).toBeGreaterThan(5);
});
