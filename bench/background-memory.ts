/**
 * The memory of every launcher process while the window is released for a game, against the same with the window
 * open: the program and the web processes under it, without the game.
 */
import { readlinkSync } from "node:fs";

import { App } from "../tests/journeys/rig/app";
import { Desktop } from "../tests/journeys/rig/desktop";
import { Tray } from "../tests/journeys/rig/tray";
import { createInstance } from "../tests/rig/instances";
import { Keyring } from "../tests/rig/session-bus";
import type { Sandbox } from "../tests/rig/sandbox";
import { signIn } from "../tests/rig/sign-in";
import { waitFor } from "../tests/rig/wait";
import { benchmark, memory } from "./rig";

const isWebProcess = (commandLine: string[]) => commandLine.some((part) => part.includes("WebKitWebProcess"));
const isNetworkProcess = (commandLine: string[]) => commandLine.some((part) => part.includes("WebKitNetworkProcess"));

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
  const isGame = (pid: number) => runsIn(pid, directory);
  const family = [launcher];
  for (let added = true; added;) {
    const children = processes.filter(({ pid, parent }) => family.includes(parent) && !family.includes(pid));
    const kept = children.filter(({ pid }) => !isGame(pid));
    family.push(...kept.map(({ pid }) => pid));
    added = kept.length > 0;
  }
  return processes.filter(({ pid }) => family.includes(pid));
}

function proportionalMegabytes(processes: { pid: number }[]): number {
  return processes.reduce((total, { pid }) => total + memory.proportional(pid), 0);
}

await benchmark(async ({ drive, sandbox, standIn }) => {
  const desktop = await Desktop.start(sandbox);
  await Keyring.start(sandbox);
  const tray = await Tray.start(desktop);
  await signIn(drive, standIn);
  const instance = await createInstance(drive, "Skyblock");
  await drive.stop();

  const app = new App(desktop);
  const page = await app.start();
  const family = () => launcherProcesses(sandbox, app.pid, instance.directory);
  const game = () => sandbox.processes().find(({ pid }) => runsIn(pid, instance.directory));

  let networkProcess = 0;
  const released = async () => {
    await page.button("More actions for Skyblock").click();
    await page.role("menuitem").containing("Play").click();
    await waitFor(() => tray.showsIcon(), "the tray icon");
    await waitFor(() => !family().some(({ commandLine }) => isWebProcess(commandLine)), "the web process to end");
    const processes = family();
    networkProcess = proportionalMegabytes(processes.filter(({ commandLine }) => isNetworkProcess(commandLine)));
    return proportionalMegabytes(processes);
  };
  const open = async () => {
    const { pid } = (await waitFor(game, "the game"))!;
    process.kill(pid, "SIGTERM");
    await page.switchWindow(() => document.querySelector(".instance-tile") !== null);
    await waitFor(() => family().some(({ commandLine }) => isWebProcess(commandLine)), "the web process");
    return proportionalMegabytes(family());
  };

  return {
    target: 0.33,
    unit: "MB",
    launcher: released,
    floor: open,
    // Under a driver the host keeps the pages' context, and with it this process, while no window is open.
    remark: () => `the network process, which the driver keeps, held ${networkProcess.toFixed(1)}MB of it at the end`,
  };
});
