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
import { spoiled } from "./rig/spoil";

const MANY = 500;
const FEW = 20;

/** Each scroll step, the same for either table: a few rows at a time, as a wheel moves it. */
const SCROLL_STEP = 160;
const SCROLL_STEPS = 80;
/** Typed after the scrolling, letter by letter, then cleared the same way. */
const SEARCH = ["m", "mo", "mod", "mod1", "mod1", "mod", "mo", "m", ""];

/**
 * The table as it stands: the names of the rows it built, how many rows its spacers stand for, whether every row in
 * view is built, and whether each built row is within a screenful of the view.
 */
function readTable(): { names: string[]; spaced: number; inView: boolean; near: boolean } {
  const view = document.querySelector(".content-scroller .scroll-area-viewport")!.getBoundingClientRect();
  const rows = [...document.querySelectorAll<HTMLElement>(".content-table .content-row")];
  const spacers = [...document.querySelectorAll<HTMLElement>(".content-table .content-spacer")];
  const height = rows[0]?.offsetHeight ?? 1;
  const outside = (element: Element, margin: number) => {
    const { top, bottom } = element.getBoundingClientRect();
    return bottom <= view.top - margin || top >= view.bottom + margin;
  };
  return {
    names: rows.map((row) => row.querySelector(".content-name strong")?.textContent ?? ""),
    spaced: spacers.reduce((sum, spacer) => sum + Math.round(spacer.offsetHeight / height), 0),
    inView: spacers.every((spacer) => outside(spacer, 0)),
    near: rows.every((row) => !outside(row, view.height)),
  };
}

/**
 * Puts in the page the change of each step: the table scrolled by equal steps, turning at either end, then a search
 * typed letter by letter and cleared. It gives the number of steps.
 */
function installChanges(step: number, count: number, search: string[]): number {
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
  for (const text of search) {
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
    const steps = await page.evaluate(installChanges, SCROLL_STEP, SCROLL_STEPS, SEARCH);
    await meter.learnEmpty();
    let total = 0;
    for (let step = 0; step < steps; step++) {
      total += await meter.work("content", step);
      const search = SEARCH[step - SCROLL_STEPS];
      if (step === SCROLL_STEPS - 1) built = await checkTable(count, "");
      else if (search === "mod1" || search === "") await checkTable(count, search);
    }
    return total / steps;
  };
  /**
   * Fails unless the table stands for every mod that matches `search`, and no other, with each row in view built and
   * none far from it; gives the number of rows built.
   */
  const checkTable = async (count: number, search: string) => {
    const table = await page.evaluate(readTable);
    const names = spoiled("table-rows", table.names);
    const matching = Array.from({ length: count }, (_, index) => `mod${index}`).filter((name) => name.includes(search));
    const wrong = names.find((name) => !name.includes(search));
    if (names.length + table.spaced !== matching.length || wrong !== undefined || !table.inView || !table.near) {
      const shown = `${names.length} rows built and ${table.spaced} spaced`;
      const where = `${table.inView ? "" : ", a row in view not built"}${table.near ? "" : ", a row far from view"}`;
      throw new Error(
        `The table of ${count} mods searched for "${search}" showed ${shown}, not ${matching.length}` +
          `${wrong === undefined ? "" : `, ${wrong} among them`}${where}`,
      );
    }
    return names.length;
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
    remark: () =>
      `the table built ${builtOfMany} rows for ${MANY} mods, every row in view and none a screenful from it, ` +
      `and the search found each mod that matched`,
  };
});
