/**
 * The memory of every launcher process while the window is released for a game, against the same with the window
 * open: the program and the processes under it, without the game. A driver would keep the pages' context, and with it
 * a web engine process, alive, so the launcher runs as a player starts it and the real pointer clicks Play, where a
 * first run under the driver found the button.
 */
import { readlinkSync, rmSync } from "node:fs";
import { basename, join } from "node:path";

import { App } from "../tests/journeys/rig/app";
import { Desktop } from "../tests/journeys/rig/desktop";
import { Tray } from "../tests/journeys/rig/tray";
import { createInstance } from "../tests/rig/instances";
import { builtProgram } from "../tests/rig/paths";
import { Run } from "../tests/rig/run";
import type { Sandbox } from "../tests/rig/sandbox";
import { Keyring } from "../tests/rig/session-bus";
import { signIn } from "../tests/rig/sign-in";
import { waitFor } from "../tests/rig/wait";
import { gameReport } from "../tests/stand-in/game";
import { trusting } from "../tests/stand-in/trust";
import { benchmark, memory } from "./rig";

interface Point {
  x: number;
  y: number;
}

/** The web process and the network process, which follows it out shortly after. */
const isWebEngineProcess = (commandLine: string[]) => commandLine.some((part) => /WebKit\w+Process/.test(part));

function runsIn(pid: number, directory: string): boolean {
  try {
    return readlinkSync(`/proc/${pid}/cwd`) === directory;
  } catch {
    return false;
  }
}

/** The launcher and what it started, short of the game, which runs in `directory`. */
function launcherProcesses(sandbox: Sandbox, launcher: number, directory: string) {
  const processes = sandbox.processes();
  const family = [launcher];
  for (let added = true; added;) {
    const children = processes.filter(({ pid, parent }) => family.includes(parent) && !family.includes(pid));
    const kept = children.filter(({ pid }) => !runsIn(pid, directory));
    family.push(...kept.map(({ pid }) => pid));
    added = kept.length > 0;
  }
  return processes.filter(({ pid }) => family.includes(pid));
}

/** The instance's game, a Java that the launcher or what it started runs in `directory`, if it runs. */
function gameOf(sandbox: Sandbox, launcher: number, directory: string) {
  const family = launcherProcesses(sandbox, launcher, directory).map(({ pid }) => pid);
  return sandbox
    .processes()
    .find(
      ({ pid, parent, commandLine }) =>
        family.includes(parent) && runsIn(pid, directory) && basename(commandLine[0] ?? "") === "java",
    );
}

/**
 * How far the released figure of a round may lie above the first round's. Each round starts the launcher anew, so a
 * later round that holds more than this while the game runs kept what the first gave back.
 */
const GROWTH = { megabytes: 20, share: 0.2 };

function proportionalMegabytes(processes: { pid: number }[]): number {
  return processes.reduce((total, { pid }) => total + memory.proportional(pid), 0);
}

/** The Quick Play section above the tiles has loaded its entries, or found none, so the tiles stay where they are. */
function libraryIsSettled(): boolean {
  if (document.querySelector(".quick-play-pending")) return false;
  const empty = [...document.querySelectorAll(".collection-empty h3")].some(
    ({ textContent }) => textContent === "Nothing to play yet",
  );
  return empty || document.querySelector(".quick-play-slot") !== null;
}

/** The colour of one pixel of the screen, as ImageMagick names it. */
async function colourAt(desktop: Desktop, { x, y }: Point): Promise<string> {
  return desktop.sandbox.run("import", ["-window", "root", "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"]);
}

await benchmark(async ({ drive, sandbox, standIn }) => {
  const desktop = await Desktop.start(sandbox);
  await Keyring.start(sandbox);
  const tray = await Tray.start(desktop);
  await signIn(drive, standIn);
  const instance = await createInstance(drive, "Skyblock");
  await drive.stop();

  /**
   * Where the library shows the instance's picture and its More actions button, with their colours there, and where
   * the menu's Play entry is. A run under the driver learns them before each round, since each round's game adds a
   * Quick Play entry above the tiles, which moves them down.
   */
  const learn = async () => {
    const learning = new App(desktop);
    const page = await learning.start();
    await waitFor(() => page.evaluate(libraryIsSettled), "the library's layout");
    const picture = await page.css(".instance-tile-art").onScreen();
    const more = await page.button("More actions for Skyblock").onScreen();
    // The driver's pointer stays where it was last, and a button under it keeps its hover colour.
    await page.role("link", "Project Velmor home").onScreen();
    await desktop.xdotool("mousemove", 0, 0);
    const colours = await waitFor(async () => {
      const first = [await colourAt(desktop, picture), await colourAt(desktop, more)];
      const second = [await colourAt(desktop, picture), await colourAt(desktop, more)];
      return first.join() === second.join() && first;
    }, "the library to settle");
    await page.button("More actions for Skyblock").click();
    const play = await page.role("menuitem").containing("Play").onScreen();
    await learning.stop();
    await learning.close();
    return { picture, more, play, colours: colours.join() };
  };

  let launcher = 0;
  let firstReleased: number | undefined;
  const family = () => launcherProcesses(sandbox, launcher, instance.directory);
  const round = async () => {
    const { picture, more, play, colours } = await learn();
    // The game leaves a report of its start, which tells this round's game from none.
    rmSync(join(instance.directory, "stand-in/reported"), { force: true });
    const command = trusting(sandbox.env.SSL_CERT_FILE ?? "/dev/null", [builtProgram("velmor-test")]);
    const run = new Run("velmor-test", sandbox.spawn("bwrap", command));
    launcher = await waitFor(() => sandbox.processes().find(({ parent }) => parent === run.child.pid)?.pid, "launcher");
    await desktop.xdotool("mousemove", 0, 0);
    const shown = async () => [await colourAt(desktop, picture), await colourAt(desktop, more)].join() === colours;
    await waitFor(shown, "the library");
    const open = proportionalMegabytes(family());

    const beforeMenu = await colourAt(desktop, play);
    await desktop.xdotool("mousemove", more.x, more.y, "click", 1);
    await waitFor(async () => (await colourAt(desktop, play)) !== beforeMenu, "the menu");
    await desktop.xdotool("mousemove", play.x, play.y, "click", 1);
    // Until the new icon registers, the tray still knows the one of the run before.
    await waitFor(() => tray.showsIcon().catch(() => false), "the tray icon");
    await waitFor(() => !family().some(({ commandLine }) => isWebEngineProcess(commandLine)), "the web engine to end");
    // The figure is of a launcher that has let go of its window for a game, which must run all the while.
    await gameReport(instance.directory);
    const game = gameOf(sandbox, launcher, instance.directory);
    const released = proportionalMegabytes(family());
    const still = gameOf(sandbox, launcher, instance.directory);
    if (!game || still?.pid !== game.pid) {
      throw new Error(
        `The game of Skyblock was ${game ? `${game.pid}, and ended` : "not running"} as the memory was read`,
      );
    }
    if (released >= open)
      throw new Error(`The launcher held ${released} MB released, not less than the ${open} MB open`);
    firstReleased ??= released;
    const most = firstReleased + Math.max(GROWTH.megabytes, firstReleased * GROWTH.share);
    if (released > most) {
      throw new Error(
        `The launcher held ${released} MB released, more than ${most} MB, as the first round held ${firstReleased} MB`,
      );
    }

    await tray.choose("Quit");
    await desktop.pressUntilClosed("Quit Project Velmor?", "Tab", "Return");
    await run.exited();
    return { released, open };
  };
  /**
   * One round gives both sides' figures, and each side takes those of the earliest round it has not yet taken, which
   * the side that goes first runs.
   */
  const figures = { launcher: [] as number[], floor: [] as number[] };
  const next = async (side: keyof typeof figures) => {
    if (figures[side].length === 0) {
      const { released, open } = await round();
      figures.launcher.push(released);
      figures.floor.push(open);
    }
    return figures[side].shift()!;
  };

  return {
    measures: "memory while the window is released for a game",
    floorIs: "the same with the window open",
    target: 0.33,
    unit: "MB",
    launcher: () => next("launcher"),
    floor: () => next("floor"),
  };
});
