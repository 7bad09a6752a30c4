/** What becomes of the launcher's window while a game runs, with a tray and without one. */
import { readlinkSync } from "node:fs";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { Drive } from "../rig/drive";
import { createInstance } from "../rig/instances";
import type { Sandbox } from "../rig/sandbox";
import { signIn } from "../rig/sign-in";
import type { StandIn } from "../stand-in";
import type { App } from "./rig/app";
import { expect, test, Tray, waitFor, type Page } from "./rig";

const MAIN_TITLE = "Project Velmor";
const QUESTION = "Quit Project Velmor?";

/** The game that runs in `instance`, found by its working directory. */
function gameOf(sandbox: Sandbox, { directory }: Instance): number | undefined {
  const workingDirectory = (pid: number) => {
    try {
      return readlinkSync(`/proc/${pid}/cwd`);
    } catch {
      return undefined;
    }
  };
  return sandbox
    .processes()
    .find(({ pid, commandLine }) => commandLine[0]?.endsWith("/bin/java") && workingDirectory(pid) === directory)?.pid;
}

function webProcesses(sandbox: Sandbox): number[] {
  return sandbox
    .processes()
    .flatMap(({ pid, commandLine }) => (commandLine[0]?.includes("WebKitWebProcess") ? [pid] : []));
}

/** A signed-in player's launcher window with one instance, Skyblock. */
async function startWithSkyblock(
  app: App,
  drive: Drive,
  standIn: StandIn,
): Promise<{ page: Page; instance: Instance }> {
  await signIn(drive, standIn);
  const instance = await createInstance(drive, "Skyblock");
  await drive.stop();
  return { page: await app.start(), instance };
}

async function play(page: Page, name: string): Promise<void> {
  await page.button(`More actions for ${name}`).click();
  await page.role("menuitem").containing("Play").click();
}

test("with a tray, a launch lets the window go, and the game's end brings it back as it was", async ({
  keyring: _,
  app,
  desktop,
  drive,
  sandbox,
  standIn,
}) => {
  const tray = await Tray.start(desktop);
  const { page, instance } = await startWithSkyblock(app, drive, standIn);
  await page.text("Skyblock").shown();
  await page.resize(1000, 700);
  await page.evaluate(() => localStorage.setItem("journey", "kept"));

  await play(page, "Skyblock");
  await waitFor(() => tray.showsIcon(), "the tray icon");
  await waitFor(async () => (await desktop.windows()).every(({ title }) => title !== MAIN_TITLE), "the window to go");
  await waitFor(() => webProcesses(sandbox).length === 0, "the web process to end");

  process.kill((await waitFor(() => gameOf(sandbox, instance), "the game"))!, "SIGTERM");
  expect(await desktop.waitForWindow(MAIN_TITLE)).toMatchObject({ width: 1000, height: 700 });
  await page.switchWindow(() => localStorage.getItem("journey") === "kept");
  await page.text("Skyblock").shown();
});

test("without a tray the window stays while the game runs", async ({ keyring: _, app, desktop, drive, standIn }) => {
  const { page } = await startWithSkyblock(app, drive, standIn);

  await play(page, "Skyblock");
  await waitFor(() => app.stderr.includes("Could not create launcher tray icon"), "the release to be given up");
  await page.button("More actions for Skyblock").click();
  await page.role("menuitem", "Play").shown();
  expect((await desktop.windows()).map(({ title }) => title)).toContain(MAIN_TITLE);
});

test("quitting from the tray during a game asks first, and the answer holds", async ({
  keyring: _,
  app,
  desktop,
  drive,
  sandbox,
  standIn,
}) => {
  const tray = await Tray.start(desktop);
  const { page, instance } = await startWithSkyblock(app, drive, standIn);
  await play(page, "Skyblock");
  const game = (await waitFor(() => gameOf(sandbox, instance), "the game"))!;

  await tray.choose("Quit");
  await desktop.pressUntilClosed(QUESTION, "Escape");
  expect(gameOf(sandbox, instance)).toBe(game);
  expect(await tray.showsIcon()).toBe(true);

  await tray.choose("Quit");
  await desktop.pressUntilClosed(QUESTION, "Tab", "Return");
  expect(await app.exited()).toMatchObject({ code: 0 });
  await waitFor(() => gameOf(sandbox, instance) === undefined, "the game to be stopped");
});
