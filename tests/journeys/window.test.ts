/** The frameless main window, moved and sized by its own controls, and the program's start as a whole. */
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, symlinkSync } from "node:fs";
import { join } from "node:path";

import { builtProgram } from "../rig/paths";
import { Run } from "../rig/run";
import { expect, test, waitFor } from "./rig";

const MAIN_TITLE = "Project Velmor";

test("the executable alone, copied elsewhere, shows the launcher", async ({ app, sandbox }) => {
  const folder = join(sandbox.root, "elsewhere");
  mkdirSync(folder);
  app.program = join(folder, "velmor-test");
  copyFileSync(builtProgram("velmor-test"), app.program);
  const page = await app.start();
  await page.text("No instances yet").shown();
  // The fonts, like the scripts, come from inside the executable.
  const fontsLoaded = () => document.fonts.ready.then((fonts) => [...fonts].some(({ status }) => status === "loaded"));
  expect(await page.evaluate(fontsLoaded)).toBe(true);
});

test("the window moves, resizes, maximizes and closes by its own controls", async ({ app, desktop }) => {
  const page = await app.start();
  await page.text("No instances yet").shown();
  const before = await desktop.waitForWindow(MAIN_TITLE);
  const current = () => desktop.waitForWindow(MAIN_TITLE);
  // The window follows the pointer only once the program has seen the press, which synthetic input can outrun: the
  // pointer goes on in small steps until the window has followed, then to the end of the drag.
  const drag = async (from: { x: number; y: number }, by: number, followed: () => Promise<boolean>) => {
    await desktop.xdotool("mousemove", from.x, from.y, "mousedown", 1);
    await waitFor(async () => {
      await desktop.xdotool("mousemove", "--sync", from.x + by / 2, from.y + by / 2);
      await desktop.xdotool("mousemove", "--sync", from.x + by / 2 + 1, from.y + by / 2 + 1);
      return followed();
    }, "the window to follow the pointer");
    await desktop.xdotool("mousemove", "--sync", from.x + by, from.y + by, "mouseup", 1);
  };

  await drag(await page.css(".top-bar").onScreen(), 60, async () => (await current()).x > before.x);
  await waitFor(async () => (await current()).y > before.y, "the window to move");
  const moved = await current();
  expect(moved).toMatchObject({ width: before.width, height: before.height });
  expect(moved.x - before.x).toBe(moved.y - before.y);

  await drag(
    { x: moved.x + moved.width - 2, y: moved.y + moved.height - 2 },
    80,
    async () => (await current()).width > moved.width,
  );
  await waitFor(async () => (await current()).height > moved.height, "the window to grow");
  const grown = await current();
  expect(grown).toMatchObject({ x: moved.x, y: moved.y });

  await page.button("Maximize or restore window").click();
  await waitFor(async () => (await current()).width === 1920, "the window to fill the screen");
  await page.button("Maximize or restore window").click();
  await waitFor(async () => (await current()).width === grown.width, "the window to be restored");

  await page.button("Close window").clickToClose();
  expect(await app.exited()).toMatchObject({ code: 0 });
  await app.start();
  expect(await current()).toMatchObject({ width: grown.width, height: grown.height });
});

test("a second process on the same data shows the start-up error and ends with code 1", async ({
  app,
  desktop,
  sandbox,
}) => {
  const page = await app.start();
  await page.text("No instances yet").shown();

  const second = new Run("a second launcher", sandbox.spawn(builtProgram("velmor-test")));
  await desktop.pressUntilClosed("Project Velmor couldn’t start", "Return");
  expect(await second.exited()).toMatchObject({ code: 1 });
  expect(second.stderr).toContain("Another Project Velmor process is using this data directory");
  await page.text("No instances yet").shown();
});

/** A state file in a bad state, and what the start-up dialog must say of it. */
const BAD_STATE_FILES: [state: string, file: string, arrange: (path: string) => void, sentence: string][] = [
  [
    "a folder",
    "launcher.lock",
    (path) => mkdirSync(path),
    "A folder where that file belongs is in the way. Move or rename it, then try again: Is a directory (os error 21)",
  ],
  [
    "a link loop",
    "launcher.lock",
    (path) => symlinkSync(path, path),
    "Replace the link with what it leads to, or remove it, then try again: Too many levels of symbolic links",
  ],
  [
    "a pipe",
    "instances.json",
    (path) => execFileSync("mkfifo", [path]),
    "A named pipe where that file belongs is in the way. Move or rename it, then try again: Expected a regular file, found a named pipe",
  ],
  [
    "a socket",
    "launcher-settings.json",
    (path) =>
      execFileSync("python3", ["-c", "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", path]),
    "A socket or a device where that file belongs is in the way. Move or rename it, then try again",
  ],
  [
    "a dangling link",
    "instances.json",
    (path) => symlinkSync(`${path}.backup`, path),
    "which is missing. Restore what it leads to, or remove the link to start with no instances",
  ],
];

test.for(BAD_STATE_FILES)(
  "a start-up failure over %s at %s shows the dialog, names the file and what to do, and ends with code 1",
  async ([, file, arrange, sentence], { desktop, sandbox }) => {
    const path = join(sandbox.dataDir, file);
    arrange(path);
    const run = new Run("the launcher", sandbox.spawn(builtProgram("velmor-test")));
    await desktop.pressUntilClosed("Project Velmor couldn’t start", "Return");
    expect(await run.exited()).toMatchObject({ code: 1 });
    const told = run.stderr.split("\n").find((line) => line.startsWith("Project Velmor startup failed: "));
    expect(told).toContain(`${path}`);
    expect(told).toContain(sentence);
  },
);
