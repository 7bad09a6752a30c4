/**
 * The content tab's work for each change while the player scrolls through and searches 500 mods, against the same with
 * 20: the table builds only the rows in view, so the figure should hardly grow with the number of mods.
 */
import type { Instance } from "../apps/desktop/ui/src/bridge/types/instances";
import { App } from "../tests/journeys/rig/app";
import { Desktop } from "../tests/journeys/rig/desktop";
import type { Page } from "../tests/journeys/rig/page";
import { placeContent } from "../tests/rig/content";
import { createInstance } from "../tests/rig/instances";
import { waitFor } from "../tests/rig/wait";
import { benchmark } from "./rig";
import { PageWork } from "./rig/page-work";

const MANY = 500;
const FEW = 20;

/** Each scroll step, the same for either table: a few rows at a time, as a wheel moves it. */
const SCROLL_STEP = 160;
const SCROLL_STEPS = 80;

/**
 * Puts in the page the change of each step: the table scrolled by equal steps, turning at either end, then a search
 * typed letter by letter and cleared. It gives the number of steps.
 */
function installChanges(step: number, count: number): number {
  const scroller = document.querySelector<HTMLElement>(".content-scroller .scroll-area-viewport")!;
  const field = document.querySelector<HTMLInputElement>(".content-search input")!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  const steps: (() => void)[] = [];
  let direction = 1;
  for (let index = 0; index < count; index++) {
    steps.push(() => {
      const range = scroller.scrollHeight - scroller.clientHeight;
      if (range <= 0) throw new Error("The table does not scroll");
      const next = scroller.scrollTop + direction * step;
      if (next < 0 || next > range) direction = -direction;
      scroller.scrollTop += direction * step;
    });
  }
  for (const text of ["m", "mo", "mod", "mod1", "mod1", "mod", "mo", "m", ""]) {
    steps.push(() => {
      setValue.call(field, text);
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
  }
  window.pageChanges = { content: (index) => steps[index]!() };
  return steps.length;
}

async function fabricInstance(
  drive: Parameters<typeof createInstance>[0],
  name: string,
  mods: number,
): Promise<Instance> {
  const created = await createInstance(drive, name);
  const instance = await drive.call<Instance>("save_instance", {
    instance: { ...created, loader: { kind: "fabric", version: "0.16.10" } },
  });
  placeContent(instance, ...Array.from({ length: mods }, (_, index) => ({ project: `mod${index}` })));
  return instance;
}

await benchmark(async ({ drive, sandbox }) => {
  const many = await fabricInstance(drive, "Many", MANY);
  const few = await fabricInstance(drive, "Few", FEW);
  await drive.stop();
  const desktop = await Desktop.start(sandbox);
  const app = new App(desktop);
  const page: Page = await app.start();
  await page.resize(1216, 668);
  await waitFor(() => page.evaluate(() => !document.getElementById("startup-screen")), "the library");
  const meter = await PageWork.attach(app);

  const measure = async ({ id }: Instance, count: number) => {
    await page.evaluate((hash) => void (location.hash = hash), `#/instances/${id}?tab=mods&content=mod`);
    await waitFor(
      async () =>
        await page.evaluate(() => document.querySelector(".content-table tbody tr:not(.content-spacer)") !== null),
      `the content tab with ${count} mods`,
    );
    await page.evaluate(() => void (document.querySelector(".content-scroller .scroll-area-viewport")!.scrollTop = 0));
    const steps = await page.evaluate(installChanges, SCROLL_STEP, SCROLL_STEPS);
    await meter.learnEmpty();
    let total = 0;
    for (let step = 0; step < steps; step++) total += await meter.work("content", step);
    built = await page.evaluate(() => document.querySelectorAll(".content-row").length);
    return total / steps;
  };
  let built = 0;
  let builtOfMany = 0;

  return {
    measures: "the page's work for each change, scrolling and searching 500 mods",
    floorIs: "the same with 20",
    target: 1.5,
    rounds: 11,
    launcher: async () => {
      const time = await measure(many, MANY);
      builtOfMany = built;
      return time;
    },
    floor: () => measure(few, FEW),
    remark: () => `the table built ${builtOfMany} rows for ${MANY} mods`,
  };
});
