import { existsSync, lstatSync, readdirSync, readlinkSync } from "node:fs";
import { join } from "node:path";

import type { LiveLogPage } from "../../apps/desktop/ui/src/bridge/types/game";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { createInstance, expect, signIn, test, waitFor, writeFiles, type Drive } from "../rig";
import { GAME_READY, scriptGame } from "../stand-in/game";

const RUNNING = "Stop this instance before changing its settings or mods";

/** The processes that work in `directory`, read as the launcher reads them. */
function workingIn(directory: string): number[] {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/cwd`) === directory;
      } catch {
        return false; // It has ended, or is another user's.
      }
    })
    .map(Number);
}

/** Once the game has written its last line: the stand-in ends once its output has nowhere to go. */
async function gameReady(drive: Drive, { id }: Instance): Promise<void> {
  let session = 0;
  let next = 0;
  await waitFor(async () => {
    const page = await drive.call<LiveLogPage>("live_log_page", { id, session, offset: next });
    ({ session, next } = page);
    return page.messages.some(({ text }) => text.includes(GAME_READY));
  }, "the game to be ready");
}

/** The launcher's records of the games it started, which outlive a killed launcher. */
function recordedGames(drive: Drive): string[] {
  const folder = join(drive.sandbox.dataDir, "running-games");
  return existsSync(folder) ? readdirSync(folder) : [];
}

/** The refusal of each call, one after the other. */
async function refusals(drive: Drive, calls: [string, object][]): Promise<string[]> {
  const texts = [];
  for (const [command, args] of calls) texts.push(await drive.failure(command, args));
  return texts;
}

/** Changes when the folder is built again. */
function identity(path: string): string {
  const { ino, mtimeMs } = lstatSync(path);
  return `${ino} ${mtimeMs}`;
}

test("a game that outlived its launcher holds its instance after a new start", async ({ drive, standIn }) => {
  await signIn(drive, standIn);
  const instance = await createInstance(drive, "Played");
  const idle = await createInstance(drive, "Idle");
  scriptGame(instance.directory, {});
  await drive.call("prepare", { id: instance.id, launch: true });
  await gameReady(drive, instance);
  const [game] = workingIn(instance.directory);
  expect(game).toBeDefined();

  await drive.kill();
  expect(existsSync(`/proc/${game}`)).toBe(true);
  // Named as the launcher names its temporaries: the game or its mods may be writing there now.
  const temporaries = [".velmor-Abc123.tmp", "mods/.velmor-Abc123.tmp", ".tmpGame01"];
  for (const { directory } of [instance, idle]) {
    writeFiles(directory, Object.fromEntries(temporaries.map((name) => [name, "bytes"])));
  }
  const other = await createInstance(drive, "Other");
  const present = (directory: string) => temporaries.filter((name) => existsSync(join(directory, name)));
  expect(present(instance.directory)).toEqual(temporaries);
  expect(present(idle.directory)).toEqual([".tmpGame01"]);
  const natives = join(drive.sandbox.dataDir, "natives", instance.id, "current");
  const built = identity(natives);
  const renamed: Instance = { ...instance, name: "Renamed" };
  const refused: [string, object][] = [
    ["prepare", { id: instance.id, launch: false }],
    ["prepare", { id: instance.id, launch: true }],
    ["prepare", { id: other.id, launch: false }],
    ["save_instance", { instance: renamed }],
    ["delete_instance", { id: instance.id }],
    ["cleanup_storage", { kind: "mods", candidates: [] }],
  ];
  expect(await refusals(drive, refused)).toEqual([
    "Instance is already running",
    "Instance is already running",
    "Stop running games before preparing another installation",
    RUNNING,
    RUNNING,
    "Close Minecraft before cleaning cached files",
  ]);
  expect(identity(natives)).toBe(built);
  expect(await drive.call<Instance[]>("instances")).toEqual(expect.arrayContaining([instance, idle]));

  process.kill(game!, "SIGKILL");
  await waitFor(() => workingIn(instance.directory).length === 0, "the game to end");
  await drive.call("prepare", { id: instance.id, launch: false });
  expect(recordedGames(drive)).toEqual([]);
  expect(await drive.call("save_instance", { instance: renamed })).toEqual(renamed);
  expect(await drive.call("delete_instance", { id: instance.id })).toBeNull();
  expect(existsSync(join(drive.sandbox.trash, instance.id))).toBe(true);
});

test("a program that works in an instance folder is no game", async ({ drive, standIn }) => {
  await signIn(drive, standIn);
  const instance = await createInstance(drive, "Played");
  const other = await createInstance(drive, "Other");
  scriptGame(instance.directory, {});
  // As a terminal left open there.
  const shell = drive.sandbox.spawn("bash", ["-c", 'cd "$0" && exec sleep 300', instance.directory]);
  await waitFor(() => workingIn(instance.directory).includes(shell.pid!), "the shell to work in the folder");

  const renamed: Instance = { ...instance, name: "Renamed" };
  expect(await drive.call("prepare", { id: other.id, launch: false })).toBeTruthy();
  expect(await drive.call("save_instance", { instance: renamed })).toEqual(renamed);
  expect(await drive.call("cleanup_storage", { kind: "mods", candidates: [] })).toBeTruthy();
  await drive.call("prepare", { id: instance.id, launch: true });
  await gameReady(drive, instance);
  expect(recordedGames(drive)).toEqual([`${instance.id}.json`]);

  await drive.call("stop", { id: instance.id });
  await drive.waitForEvent<{ id: string; status: { phase: string } }>(
    "launcher-status",
    (event) => event.id === instance.id && event.status.phase === "stopped",
  );
  expect(recordedGames(drive)).toEqual([]);
  expect(workingIn(instance.directory)).toEqual([shell.pid]);
});
