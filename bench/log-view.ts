/**
 * The page's work for each step while the logs tab is scrolled, in the real window: a log of 100,000 lines and more
 * that the game is still adding to, against a log of 100 lines.
 */
import type { Instance } from "../apps/desktop/ui/src/bridge/types/instances";
import { App } from "../tests/journeys/rig/app";
import { Desktop } from "../tests/journeys/rig/desktop";
import type { Page } from "../tests/journeys/rig/page";
import { Keyring } from "../tests/rig/session-bus";
import { signIn } from "../tests/rig/sign-in";
import { waitFor } from "../tests/rig/wait";
import { scriptGame } from "../tests/stand-in/game";
import { benchmark } from "./rig";
import { floodFault, installLogReadings, lastFloodLine, rowsFault, rowsInView, SEARCH_WAYS } from "./rig/log-page";
import { PageWork } from "./rig/page-work";
import { spoiled } from "./rig/spoil";

const LONG = 100_000;
/** The lines of the short log's flood. */
const SHORT = 100;
/** Past its flood the game goes on writing a line every few milliseconds, so that it writes while every round scrolls. */
const FLOOD = 2_000_000;
const TRICKLE = 5;
/** Few enough that the long log stays near its length while a round scrolls it. */
const STEPS = 40;

/** The lines that the open log holds, from the end of its layout. */
function shownLines(): number {
  const region = document.querySelector(".log-region");
  return region ? Math.round((region.scrollHeight - 24) / 21.6) : 0;
}

/**
 * Puts in the page the change of each step: a scroll by most of a screenful, up and back down, of a log that no
 * longer follows its end.
 */
function installScroll(): void {
  const region = document.querySelector<HTMLElement>(".log-region");
  if (!region) throw new Error("No log is open");
  region.dispatchEvent(new WheelEvent("wheel", { deltaY: -100, bubbles: true }));
  let direction = -1;
  window.pageChanges = {
    scroll: () => {
      if (region.scrollTop <= 0 || region.scrollTop + region.clientHeight >= region.scrollHeight)
        direction = -direction;
      region.scrollTop += direction * region.clientHeight * 0.8;
    },
  };
}

async function openLogs(page: Page, name: string): Promise<void> {
  await page.button(`Open ${name}`).click();
  await page.role("navigation", "Instance sections").role("link", "Logs").click();
  await page.role("region", "Game log output").shown();
}

await benchmark(async ({ drive, standIn, sandbox }) => {
  await Keyring.start(sandbox);
  await signIn(drive, standIn);
  const create = (name: string) => drive.call<Instance>("create_instance", { name, gameVersion: "1.21.1" });
  const [long, short] = [await create("Long"), await create("Short")];
  scriptGame(long.directory, { flood: FLOOD, trickle: TRICKLE, then: "play" });
  scriptGame(short.directory, { flood: SHORT, then: "quit" });
  await drive.stop();

  const app = new App(await Desktop.start(sandbox));
  const page = await app.start();
  await page.resize(1216, 668);
  await waitFor(() => page.evaluate(() => !document.getElementById("startup-screen")), "the library");
  const meter = await PageWork.attach(app);
  // One game at a time: the short one has ended, and its log stays as it was.
  await page.button("Play Short").nth(0).click();
  await page.button("Stop Short").nth(0).shown();
  await page.button("Play Short").nth(0).shown();
  await page.button("Play Long").nth(0).click();
  await page.evaluate(installLogReadings, SEARCH_WAYS);
  await openLogs(page, "Short");
  await waitFor(async () => (await page.evaluate(shownLines)) >= SHORT, "the short log");
  await checkWhole();
  // What an empty change costs is learned on the short log, and kept for the long one: there, the page's work on the
  // lines that keep coming would pass for the empty change's own.
  await meter.learnEmpty();
  await page.role("link", "Project Velmor home").click();
  await openLogs(page, "Long");
  await waitFor(async () => (await page.evaluate(shownLines)) >= LONG, "the long log", 600_000);

  const held: number[] = [];
  /** Fails unless the short log shows each of its flood lines once, in order, and no more. */
  async function checkWhole(): Promise<void> {
    const stepping = () => document.querySelector(".log-region")?.getAttribute("aria-busy") === "true";
    await waitFor(async () => !(await page.evaluate(stepping)), "the short log's start");
    const listed = await page.evaluate(() => window.logReadings!.shown(1000, null));
    const fault = floodFault(spoiled("log-entries", listed.texts), SHORT);
    if (fault) throw new Error(`The short log of ${listed.shown} entries is not whole: ${fault}`);
  }
  const logEnd = async () => spoiled("log-end", await page.evaluate(lastFloodLine));
  const measure = async (name: string, lines: number) => {
    await page.role("link", "Project Velmor home").click();
    await openLogs(page, name);
    // A log that opens again shows its end first, and reads its start in behind it.
    await waitFor(async () => (await page.evaluate(shownLines)) >= lines, `the ${name.toLowerCase()} log`);
    if (name === "Short") await checkWhole();
    // Past a few hundred thousand lines the region's scroll range stops growing, so the log's length is read at its end.
    const before = await logEnd();
    await page.evaluate(installScroll);
    meter.following = name === "Short";
    let work = 0;
    for (let step = 0; step < STEPS; step++) {
      work += (await meter.work("scroll", step)) / STEPS;
      // Where each step left it, after its figure, the view is full of built rows whose lines run on.
      const fault = rowsFault(spoiled("log-rows", await page.evaluate(rowsInView)));
      if (fault) throw new Error(`After step ${step} of scrolling the ${name.toLowerCase()} log, ${fault}`);
    }
    if (name === "Long") {
      await page.button("Latest").click();
      await waitFor(async () => (await page.evaluate(lastFloodLine)) > 0, "the end of the long log");
      const after = await logEnd();
      // A log that stopped growing would be scrolled as a still one, which is not what is measured.
      if (!(after > before)) throw new Error(`The long log stopped growing at line ${after} during a round`);
      held.push(before, after);
    }
    return work;
  };

  return {
    measures: "the page's work for each step, scrolling a growing log of 100,000 lines and more",
    floorIs: "the same with 100 lines",
    target: 1.5,
    rounds: 5,
    launcher: () => measure("Long", LONG),
    floor: () => measure("Short", 100),
    remark: () => `the long log grew during every round, from ${Math.min(...held)} to ${Math.max(...held)} lines`,
  };
});
