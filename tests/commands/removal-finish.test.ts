/**
 * Finishing a mod removal only deletes what the player removed already, so it never holds up other work: while an
 * install holds the gate for as long as its server or the player takes, the finish answers at once and is done once
 * the gate is free, or by the next start.
 */
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";

import type { RunStatus } from "../../apps/desktop/ui/src/bridge/types/game";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { PackInstallOutcome, PackProgressEvent } from "../../apps/desktop/ui/src/bridge/types/packs";
import { CommandFailed, createInstance, expect, readJson, signIn, test, waitFor, writeFiles, type Drive } from "../rig";
import { instanceWithChain, MANIFEST, WHOLE_CHAIN } from "../rig/content";
import type { StandIn } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";
import { scriptGame } from "../stand-in/game";

const ALONE = { kind: "mod", includeDependents: false, expectedDependents: [], cleanupDependencies: [] };
const LANES = 8;
const ROUNDS = 3;
/** What commands meet from each other's checked sections, with or without a finish; the page asks again. */
const TURNED_AWAY = /^(Wait for the current installation to finish|Another installation is in progress)$/;

function call<T = unknown>(drive: Drive, command: string, args: object = {}): Promise<T> {
  return waitFor(
    () =>
      drive
        .call<T>(command, args)
        .then((result) => ({ result }))
        .catch((error) =>
          error instanceof CommandFailed && TURNED_AWAY.test(String(error.error)) ? undefined : Promise.reject(error),
        ),
    `${command} to be let through`,
  ).then(({ result }) => result);
}

async function fabricInstance(drive: Drive, name = "Fabric"): Promise<Instance> {
  const instance = await createInstance(drive, name);
  return drive.call<Instance>("save_instance", {
    instance: { ...instance, loader: { kind: "fabric", version: "0.16.10" } },
  });
}

const modFiles = ({ directory }: Instance) =>
  readdirSync(join(directory, "mods")).filter((name) => name !== ".removed");
const recorded = ({ directory }: Instance) =>
  readJson<{ path: string }[]>(join(directory, MANIFEST)).map((r) => r.path);
const receipts = ({ directory }: Instance) =>
  existsSync(join(directory, "mods/.removed"))
    ? readdirSync(join(directory, "mods/.removed")).filter((name) => name.endsWith(".json"))
    : [];

const install = (drive: Drive, { id }: Instance, version: string) =>
  drive.call<number>("install_content", { id, kind: "mod", version, curseforge: false });

/** Work that holds the gate until `release`. */
interface Holder {
  release: () => Promise<unknown>;
  done: Promise<unknown>;
}

type Holding = (drive: Drive, standIn: StandIn, instance: Instance) => Promise<Holder>;

const stalledDownload: Holding = async (drive, standIn, instance) => {
  const mod = standIn.service(Catalogue).add("silent");
  const stall = standIn.faults.stall(mod.modrinth.url);
  const done = install(drive, instance, mod.modrinth.id);
  await Promise.race([stall.reached(), done]);
  return { release: async () => stall.release(), done };
};

const packWaitingForThePlayer: Holding = async (drive, standIn) => {
  const catalogue = standIn.service(Catalogue);
  const locked = catalogue.add("locked", { manualDownload: true });
  const pack = catalogue.add("guarded", { type: "modpack", pack: { files: [catalogue.add("free"), locked] } });
  const source = { curseforge: pack.curseforge.id.replace("cf:", "") };
  const request = { id: crypto.randomUUID(), title: "Guarded", source };
  const done = drive.call<PackInstallOutcome>("install_pack", { request, progress: "pack" });
  await drive.waitForRecord<PackProgressEvent>("pack", (event) => event.waiting_for_files);
  // The file is brought by a command of its own, which enters the gate beside the install as well.
  const release = () => {
    writeFiles(drive.sandbox.home, { picked: locked.curseforge.bytes });
    const path = join(drive.sandbox.home, "picked");
    return drive.call("import_curseforge_download", { version: locked.curseforge.id, path });
  };
  return { release, done: done.then((outcome) => expect(outcome).toHaveProperty("installed")) };
};

/** Switches a mod off and on, removes and restores it, renames the instance and makes one more that goes again. */
async function lane(drive: Drive, start: Instance, index: number): Promise<void> {
  const { id } = start;
  let instance = start;
  for (let round = 0; round < ROUNDS; round++) {
    for (const action of ["disable", "enable"]) {
      await call(drive, "change_mod", {
        id,
        filename: action === "disable" ? "other.jar" : "other.jar.disabled",
        action,
      });
    }
    const { batch } = await call<{ batch: string }>(drive, "remove_content", { id, ...ALONE, filename: "other.jar" });
    await call(drive, "undo_content_removal", { id, kind: "mod", batch });
    instance = await call<Instance>(drive, "save_instance", {
      instance: { ...instance, name: `Lane ${index}.${round}` },
    });
    const passing = await call<Instance>(drive, "create_instance", { name: `Passing ${index}`, gameVersion: "1.21.1" });
    await call(drive, "delete_instance", { id: passing.id });
  }
  const { batch } = await call<{ batch: string }>(drive, "remove_content", { id, ...ALONE, ...WHOLE_CHAIN });
  await call(drive, "finish_mod_removal", { id, batch });
}

/** Plays the instance until its game quits. */
async function play(drive: Drive, instance: Instance): Promise<void> {
  const status = () => drive.call<RunStatus>("status", { id: instance.id });
  const before = (await status()).log_session;
  scriptGame(instance.directory, { then: "quit" });
  await call(drive, "prepare", { id: instance.id, launch: true });
  const ended = await waitFor(async () => {
    const now = await status();
    return now.log_session > before && ["stopped", "exited", "failed"].includes(now.phase) && now;
  }, "the game to quit");
  expect(ended).toMatchObject({ phase: "exited", exit_code: 0 });
}

test.for<[string, Holding]>([
  ["a download that its server stalls", stalledDownload],
  ["a pack install that waits for a file the player must bring", packWaitingForThePlayer],
])("while %s holds the gate, a finish waits for it alone", async ([, holding], { drive, standIn }) => {
  await signIn(drive, standIn);
  const player = await createInstance(drive, "Player");
  // The game's files are fetched before, so that the launch below only verifies them.
  await drive.call("prepare", { id: player.id, launch: false });
  const removing = await instanceWithChain(drive);
  const lanes: Instance[] = [];
  for (let index = 0; index < LANES; index++) lanes.push(await instanceWithChain(drive));

  const holder = await holding(drive, standIn, await fabricInstance(drive, "Held"));
  const { batch } = await drive.call<{ batch: string }>("remove_content", {
    id: removing.id,
    ...ALONE,
    ...WHOLE_CHAIN,
  });
  await drive.call("finish_mod_removal", { id: removing.id, batch });
  // A second install that waits for its server as well, so that two hold the gate while the work below enters it.
  const other = standIn.service(Catalogue).add("slow");
  const stall = standIn.faults.stall(other.modrinth.url);
  const slowly = await fabricInstance(drive, "Slow");
  const slow = install(drive, slowly, other.modrinth.id);
  await Promise.race([stall.reached(), slow]);

  await Promise.all([...lanes.map((instance, index) => lane(drive, instance, index)), play(drive, player)]);
  stall.release();
  expect(await slow).toBe(1);
  expect(receipts(removing)).toEqual([`${batch}.json`]);
  expect(modFiles(removing)).toEqual(["other.jar"]);

  await holder.release();
  await holder.done;
  await waitFor(() => [removing, ...lanes].every((instance) => receipts(instance).length === 0), "the finishes");
  expect(readdirSync(join(removing.directory, "mods/.removed"))).toEqual([]);
  expect(recorded(removing)).toEqual(["mods/other.jar"]);
  for (const instance of lanes) expect(modFiles(instance)).toEqual(["other.jar"]);
});

test("an undo before the waiting finish keeps its files, and a finish still waiting at exit is done by the next start", async ({
  drive,
  standIn,
}) => {
  const instance = await instanceWithChain(drive);
  const { id } = instance;
  const holder = await stalledDownload(drive, standIn, await fabricInstance(drive, "Held"));
  holder.done.catch(() => {}); // Ended by the exit.

  const undone = await drive.call<{ batch: string }>("remove_content", { id, ...ALONE, filename: "other.jar" });
  await drive.call("finish_mod_removal", { id, batch: undone.batch });
  await drive.call("undo_content_removal", { id, kind: "mod", batch: undone.batch });
  const { batch } = await drive.call<{ batch: string }>("remove_content", { id, ...ALONE, ...WHOLE_CHAIN });
  await drive.call("finish_mod_removal", { id, batch });

  // The player quits; the install is left behind.
  expect(await drive.kill("SIGTERM")).toMatchObject({ code: 0 });
  expect(receipts(instance)).toEqual([`${batch}.json`]);
  await drive.start();
  expect(receipts(instance)).toEqual([]);
  expect(modFiles(instance)).toEqual(["other.jar"]);
  expect(recorded(instance)).toEqual(["mods/other.jar"]);
  expect(readdirSync(join(instance.directory, "mods/.removed"))).toEqual([]);
});
