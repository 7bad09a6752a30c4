/**
 * Each file step of the commands and of the start, in each state that the system can leave its file or folder in, fails
 * in a sentence that names that file or folder and, where the player can mend it, says what to do: never in the bare
 * text of the system.
 */
import { mkdirSync, readdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { ProgramEnded } from "../rig/run";
import {
  CommandFailed,
  createInstance,
  describe,
  expect,
  interrupt,
  mountedProgram,
  sweep,
  test,
  writeFiles,
  type Drive,
  type Sandbox,
} from "../rig";
import { installImpostor, instanceOf, prepareFailure } from "../rig/installing";
import { png as skinPng, tarGz, zip, type StandIn } from "../stand-in";
import { Catalogue, modrinthIndex } from "../stand-in/catalogue";
import { Adoptium } from "../stand-in/services";

type State =
  | "missing"
  | "a file where a folder belongs"
  | "a folder where a file belongs"
  | "read-only"
  | "a name too long"
  | "a full disk"
  | "a read-only mount point of its own";

/** What the player is told to do, by state; a missing file has no one remedy. */
const ADVICE: Record<State, RegExp | undefined> = {
  missing: undefined,
  "a file where a folder belongs": /Move or rename it, then try again/,
  "a folder where a file belongs": /Move or rename it, then try again/,
  "read-only": /Make it writable, then try again/,
  "a name too long": /Use a shorter name and try again/,
  "a full disk": /Free some disk space and try again/,
  "a read-only mount point of its own": /Unmount it, or move its files out yourself, then try again/,
};

interface Context {
  drive: Drive;
  sandbox: Sandbox;
  standIn: StandIn;
  newDrive: (options?: { program?: string }) => Drive;
}

/** The launcher, run where `folder` cannot be written. */
function readOnly({ sandbox, newDrive }: Context, folder: string): Drive {
  return newDrive({ program: mountedProgram(sandbox, [["--ro-bind", folder, folder]]) });
}

/** The failure of `command`, with every write failing from the first on. */
async function onFullDisk(drive: Drive, command: string, args: object): Promise<string> {
  let failure = "";
  const work = () => drive.failure(command, args).then((text) => (failure = text));
  expect(await interrupt(drive, "full-disk", 1, work)).toBe(true);
  return failure;
}

/** The failures of `command`, with its writes failing from each one on in turn, and the number of its writes. */
async function onEveryFullDisk(drive: Drive, command: string, args: object): Promise<[string[], number]> {
  const failures: string[] = [];
  const work = () =>
    drive.call(command, args).catch((error: unknown) => {
      if (!(error instanceof CommandFailed)) throw error;
      failures.push(String(error.error));
    });
  const steps = await sweep(drive, { mishap: "full-disk", work, check: async () => {} });
  return [failures, steps];
}

/**
 * What the start tells of a full disk, with its writes failing from each one on in turn: the failure that stops it,
 * or the failures of work that it goes on without. And the number of its writes.
 */
async function startsOnFullDisk(drive: Drive): Promise<[string[], number]> {
  const told: string[] = [];
  const steps = await sweep(drive, {
    mishap: "full-disk",
    check: async ({ struck }) => {
      // Before the recovering start, the latest run is the one that met the full disk.
      const lines = drive.stderr.split("\n").map((line) => line.replace("Project Velmor startup failed: ", ""));
      if (struck) told.push(...lines.filter((line) => line.includes("(os error")));
      await drive.start();
    },
  });
  return [told, steps];
}

/** The failure of `command`, or none when it does its work. */
async function outcome(drive: Drive, command: string, args: object): Promise<string[]> {
  return drive.call(command, args).then(
    () => [],
    (error: unknown) => {
      if (!(error instanceof CommandFailed)) throw error;
      return [String(error.error)];
    },
  );
}

/** The failure that stops the start, or else each failure that it goes on without. */
async function startOutcome(drive: Drive): Promise<string[]> {
  try {
    await drive.start();
  } catch (error) {
    if (!(error instanceof ProgramEnded)) throw error;
    expect((await drive.exited()).code).toBe(1);
    return [startupSentence(drive)];
  }
  return drive.stderr.split("\n").filter((line) => line.includes("(os error"));
}

async function startFailure(drive: Drive): Promise<string> {
  expect((await drive.failToStart()).code).toBe(1);
  return startupSentence(drive);
}

/** The failure that the start-up dialog shows, as it is written beside it. */
function startupSentence(drive: Drive): string {
  const line = drive.stderr.split("\n").find((text) => text.startsWith("Project Velmor startup failed: "));
  return line?.replace("Project Velmor startup failed: ", "") ?? "";
}

/** The writes of a start that finishes a removal and makes its content index anew. */
const STEPS = 13;

const FABRIC = { kind: "fabric", version: "0.16.9" };
async function fabricInstance(drive: Drive): Promise<Instance> {
  const instance = await createInstance(drive);
  return drive.call<Instance>("save_instance", { instance: { ...instance, loader: FABRIC } });
}

/** An instance with one mod, and the arguments that remove it. */
async function withMod(drive: Drive) {
  const instance = await fabricInstance(drive);
  writeFiles(instance.directory, { "mods/own.jar": "own" });
  const removal = {
    id: instance.id,
    kind: "mod",
    filename: "own.jar",
    includeDependents: false,
    expectedDependents: [],
    cleanupDependencies: [],
  };
  return { instance, mods: join(instance.directory, "mods"), removal };
}

/** An instance whose mod was removed, and the arguments that undo the removal. */
async function withRemoval(drive: Drive) {
  const { instance, mods, removal } = await withMod(drive);
  const { batch } = await drive.call<{ batch: string }>("remove_content", removal);
  return { mods, batch, undo: { id: instance.id, kind: "mod", batch } };
}

/** An instance with a mod from the catalogue, removed, and the arguments that finish the removal. */
async function withCatalogueRemoval(drive: Drive, standIn: StandIn) {
  const instance = await fabricInstance(drive);
  const mod = standIn.service(Catalogue).add("alpha");
  await drive.call("install_modrinth_mod", { id: instance.id, version: mod.modrinth.id });
  const { batch } = await drive.call<{ batch: string }>("remove_content", {
    id: instance.id,
    kind: "mod",
    filename: mod.modrinth.fileName,
    includeDependents: false,
    expectedDependents: [],
    cleanupDependencies: [],
  });
  return { instance, mods: join(instance.directory, "mods"), finish: { id: instance.id, batch } };
}

/** An instance with a mod from the catalogue that has a newer release, and the arguments that update it. */
async function withModUpdate(drive: Drive, standIn: StandIn) {
  const instance = await fabricInstance(drive);
  const mod = standIn.service(Catalogue).add("alpha");
  await drive.call("install_modrinth_mod", { id: instance.id, version: mod.modrinth.id });
  const newer = mod.project.addRelease({ version: "2.0.0", fileName: "alpha-2.0.0.jar" });
  const selected = [{ filename: mod.modrinth.fileName, from: mod.modrinth.id, to: newer.modrinth.id }];
  return { instance, mods: join(instance.directory, "mods"), update: { id: instance.id, selected, dependencies: [] } };
}

/** A pack instance of the first version of a pack, and the request that updates it to the second. */
async function withPackUpdate(drive: Drive, standIn: StandIn) {
  const catalogue = standIn.service(Catalogue);
  const mod = catalogue.add("alpha");
  const v1 = catalogue.add("voyage", { type: "modpack", pack: { files: [mod], overrides: { "a.txt": "1" } } });
  const v2 = v1.project.addRelease({ version: "2.0.0", pack: { files: [mod], overrides: { "a.txt": "2" } } });
  const id = crypto.randomUUID();
  const request = (release: typeof v1, update: boolean) => ({
    request: { id, update: update ? {} : null, title: "Voyage", source: { modrinth: release.modrinth.id } },
    progress: "p",
  });
  const installed = await drive.call<{ installed?: Instance }>("install_pack", request(v1, false));
  if (!installed.installed) throw new Error("not installed");
  return { instance: installed.installed, update: request(v2, true) };
}

/** Makes `depth` folders, one in another, under `folder`: a path longer than the system takes. */
function deepFolder(folder: string, depth: number): void {
  mkdirSync(folder, { recursive: true });
  execFileSync("sh", [
    "-c",
    `cd "$1" && i=0 && while [ $i -lt ${depth} ]; do mkdir d && cd d; i=$((i+1)); done`,
    "-",
    folder,
  ]);
}

/** A local pack whose index lists `files` and whose archive holds `entries` beside it. */
function localPack({ standIn, sandbox }: Context, files: (path: string) => string[], entries = {}): string {
  const catalogue = standIn.service(Catalogue);
  const mod = catalogue.add("alpha");
  const pack = catalogue.add("local", { type: "modpack", pack: { files: [mod] } });
  const [file] = modrinthIndex(pack).files;
  const index = { ...modrinthIndex(pack), files: files(file?.path ?? "").map((path) => ({ ...file, path })) };
  const archive = join(sandbox.downloads, "local.mrpack");
  writeFileSync(archive, zip({ "modrinth.index.json": JSON.stringify(index), ...entries }));
  return archive;
}

/** A 300-byte name, and a path of 2,000 folders: each more than the system takes. */
const LONG_NAME = `${"n".repeat(296)}.txt`;
const DEEP_PATH = `${"d/".repeat(2000)}deep.txt`;

/** Leaves the launcher a Java 21 and no other, while the stand-in versions ask for 17. */
function offerWrongJava(drive: Drive, sandbox: Sandbox): void {
  const java = join(sandbox.root, "java-21/bin/java");
  installImpostor(java, 21);
  drive.env.PATH = join(sandbox.root, "java-21/bin");
}

interface Case {
  step: string;
  state: State;
  /** Arranges the state, meets the failure, and gives it with the file or folder that it must name. */
  fail: (context: Context) => Promise<[failure: string | string[], names: string | RegExp]>;
  /** A check that refuses before any step reaches the system, in its own fixed sentence. */
  refusal?: string;
}

const CASES: Case[] = [
  // Removal and its undo.
  ...(["change_content", "remove_content"] as const).map((command): Case => ({
    step: `${command}, the folder of removed files`,
    state: "a file where a folder belongs",
    fail: async ({ drive }) => {
      const { mods, removal } = await withMod(drive);
      writeFiles(mods, { ".removed": "not a folder" });
      const args = command === "remove_content" ? removal : { ...removal, action: "remove" };
      return [await drive.failure(command, args), join(mods, ".removed")];
    },
  })),
  {
    step: "change_content, the mods folder",
    state: "read-only",
    fail: async (context) => {
      const { mods, removal } = await withMod(context.drive);
      await context.drive.stop();
      return [await readOnly(context, mods).failure("change_content", { ...removal, action: "remove" }), mods];
    },
  },
  {
    step: "remove_content, the instance folder",
    state: "missing",
    fail: async ({ drive }) => {
      const { instance, removal } = await withMod(drive);
      rmSync(instance.directory, { recursive: true });
      return [await drive.failure("remove_content", removal), instance.directory];
    },
  },
  {
    step: "remove_content, the receipt of the removal",
    state: "a full disk",
    fail: async ({ drive }) => {
      const { mods, removal } = await withMod(drive);
      return [await onFullDisk(drive, "remove_content", removal), join(mods, ".removed/")];
    },
  },
  ...(
    [
      ["a folder where a file belongs", (path: string) => mkdirSync(path)],
      ["a file where a folder belongs", (path: string) => writeFileSync(path, "in the way")],
      ["a file where a folder belongs", (path: string) => symlinkSync("elsewhere", path)],
    ] as const
  ).map(([state, block]): Case => ({
    step: "undo_content_removal, the receipt on its way back",
    state,
    fail: async ({ drive }) => {
      const { mods, batch, undo } = await withRemoval(drive);
      const receipt = join(mods, ".removed", `${batch}.restoring.json`);
      block(receipt);
      return [await drive.failure("undo_content_removal", undo), receipt];
    },
  })),
  {
    step: "undo_content_removal, the receipt",
    state: "missing",
    fail: async ({ drive }) => {
      const { mods, batch, undo } = await withRemoval(drive);
      rmSync(join(mods, ".removed"), { recursive: true });
      return [await drive.failure("undo_content_removal", undo), join(mods, ".removed", `${batch}.json`)];
    },
  },
  {
    step: "undo_content_removal, the mods folder",
    state: "read-only",
    fail: async (context) => {
      const { mods, undo } = await withRemoval(context.drive);
      await context.drive.stop();
      return [await readOnly(context, mods).failure("undo_content_removal", undo), mods];
    },
  },

  ...(["remove_content", "change_content"] as const).map((command): Case => ({
    step: `${command}, a mod whose name is too long to be kept for undoing`,
    state: "a name too long",
    fail: async ({ drive }) => {
      const { mods, removal } = await withMod(drive);
      // Short enough for the mods folder, too long once the removal's own prefix is put in front of it.
      const name = `${"n".repeat(230)}.jar`;
      writeFiles(mods, { [name]: "long" });
      const args = { ...removal, filename: name, ...(command === "change_content" ? { action: "remove" } : {}) };
      return [await drive.failure(command, args), join(mods, name)];
    },
  })),
  {
    step: "finish_mod_removal, the folder of removed files",
    state: "read-only",
    fail: async (context) => {
      const { mods, finish } = await withCatalogueRemoval(context.drive, context.standIn);
      await context.drive.stop();
      const removed = join(mods, ".removed");
      return [await outcome(readOnly(context, removed), "finish_mod_removal", finish), removed];
    },
  },
  // The mods folder alone cannot be made read-only here: the renames out of a folder bound on its own cross devices.
  {
    step: "apply_mod_updates, the instance folder",
    state: "read-only",
    fail: async (context) => {
      const { instance, update } = await withModUpdate(context.drive, context.standIn);
      await context.drive.stop();
      return [await outcome(readOnly(context, instance.directory), "apply_mod_updates", update), instance.directory];
    },
  },
  {
    step: "apply_mod_updates, each write",
    state: "a full disk",
    fail: async ({ drive, sandbox, standIn }) => {
      const { update } = await withModUpdate(drive, standIn);
      const [failures, steps] = await onEveryFullDisk(drive, "apply_mod_updates", update);
      // The new file into the store and the instance, the journal, the renames' flushes and the manifest.
      expect(steps).toBeGreaterThanOrEqual(8);
      expect(failures.length).toBeGreaterThanOrEqual(4);
      return [failures, sandbox.dataDir];
    },
  },

  {
    step: "change_mod, the mods folder",
    state: "read-only",
    fail: async (context) => {
      const { instance, mods } = await withMod(context.drive);
      await context.drive.stop();
      const failure = await readOnly(context, mods).failure("change_mod", {
        id: instance.id,
        filename: "own.jar",
        action: "disable",
      });
      return [failure, join(mods, "own.jar")];
    },
  },
  ...(
    [
      ["missing", () => {}],
      ["a folder where a file belongs", (path: string) => mkdirSync(path)],
    ] as const
  ).map(([state, arrange]): Case => ({
    step: "import_mod, the file picked",
    state,
    fail: async ({ drive, sandbox }) => {
      const { id } = await fabricInstance(drive);
      const path = join(sandbox.downloads, "Picked.jar");
      arrange(path);
      return [await drive.failure("import_mod", { id, path }), path];
    },
    refusal: "Choose a .jar file",
  })),
  {
    step: "import_mod, the file picked",
    state: "a name too long",
    fail: async ({ drive, sandbox }) => {
      const { id } = await fabricInstance(drive);
      const path = join(sandbox.downloads, `${"n".repeat(296)}.jar`);
      return [await drive.failure("import_mod", { id, path }), path];
    },
    refusal: "Choose a .jar file",
  },
  {
    step: "import_mod, the mods folder",
    state: "read-only",
    fail: async (context) => {
      const { instance, mods } = await withMod(context.drive);
      const path = join(context.sandbox.downloads, "Picked.jar");
      writeFileSync(path, zip({ "fabric.mod.json": "{}" }));
      await context.drive.stop();
      return [await readOnly(context, mods).failure("import_mod", { id: instance.id, path }), mods];
    },
  },
  {
    step: "delete_instance, the instance marker",
    state: "a folder where a file belongs",
    fail: async ({ drive }) => {
      const { id, directory } = await createInstance(drive);
      rmSync(join(directory, ".velmor-instance"));
      mkdirSync(join(directory, ".velmor-instance"));
      return [await outcome(drive, "delete_instance", { id }), directory];
    },
  },
  {
    step: "save_instance, the folder chosen for it",
    state: "read-only",
    fail: async (context) => {
      const instance = await createInstance(context.drive);
      const chosen = join(context.sandbox.home, "Chosen");
      mkdirSync(chosen);
      await context.drive.stop();
      const args = { instance: { ...instance, directory: chosen } };
      return [await outcome(readOnly(context, chosen), "save_instance", args), chosen];
    },
  },
  {
    step: "log_files, the logs folder",
    state: "a file where a folder belongs",
    fail: async ({ drive }) => {
      const { id, directory } = await createInstance(drive);
      writeFiles(directory, { logs: "not a folder" });
      return [await drive.failure("log_files", { id }), join(directory, "logs")];
    },
    refusal: "The logs path is not a folder",
  },
  {
    step: "read_log_file, the log",
    state: "missing",
    fail: async ({ drive }) => {
      const { id, directory } = await createInstance(drive);
      writeFiles(directory, { "logs/latest.log": "" });
      return [await drive.failure("read_log_file", { id, name: "gone.log" }), join(directory, "logs/gone.log")];
    },
  },
  {
    step: "delete_instance, the folder of instances",
    state: "read-only",
    fail: async (context) => {
      const { id } = await createInstance(context.drive);
      const games = join(context.sandbox.dataDir, "games");
      await context.drive.stop();
      return [await readOnly(context, games).failure("delete_instance", { id }), games];
    },
  },
  {
    step: "save_launcher_settings, the settings",
    state: "a folder where a file belongs",
    fail: async ({ drive, sandbox }) => {
      const settings = await drive.call("launcher_settings");
      mkdirSync(join(sandbox.dataDir, "launcher-settings.json"));
      const failure = await drive.failure("save_launcher_settings", { settings });
      return [failure, join(sandbox.dataDir, "launcher-settings.json")];
    },
  },
  {
    step: "create_instance, the name",
    state: "a name too long",
    fail: async ({ drive }) => [
      await drive.failure("create_instance", { name: "n".repeat(300), gameVersion: "1.21.1" }),
      "name",
    ],
    refusal: "Name must contain 1–120 characters",
  },
  ...(["cache/libraries", "cache/assets", "natives"] as const).map((folder): Case => ({
    step: `prepare, the folder ${folder}`,
    state: "a file where a folder belongs",
    fail: async ({ drive, sandbox }) => {
      const instance = await instanceOf(drive, "1.20.1");
      writeFiles(sandbox.dataDir, { [folder]: "not a folder" });
      return [await prepareFailure(drive, instance), join(sandbox.dataDir, folder)];
    },
  })),

  ...(
    [
      ["mods", ".velmor-content.json"],
      ["save_instance", ".velmor-instance"],
    ] as const
  ).map(([command, file]): Case => ({
    step: `${command}, ${file}`,
    state: "a folder where a file belongs",
    fail: async ({ drive }) => {
      const instance = await fabricInstance(drive);
      rmSync(join(instance.directory, file), { force: true });
      mkdirSync(join(instance.directory, file));
      const args = command === "mods" ? { id: instance.id } : { instance: { ...instance, memoryMaxMb: 4096 } };
      // The marker is told of as the instance's, in its folder.
      return [await outcome(drive, command, args), instance.directory];
    },
  })),
  {
    step: "screenshots, the screenshots folder",
    state: "a file where a folder belongs",
    fail: async ({ drive }) => {
      const { directory } = await createInstance(drive);
      writeFiles(directory, { screenshots: "not a folder" });
      return [await outcome(drive, "screenshots", {}), join(directory, "screenshots")];
    },
  },
  ...(["games", "cache"] as const).map((folder): Case => ({
    step: `storage_usage, the folder ${folder}`,
    state: "a file where a folder belongs",
    fail: async ({ drive, sandbox }) => {
      await createInstance(drive);
      if (folder === "cache") rmSync(join(sandbox.dataDir, folder), { recursive: true, force: true });
      else await drive.stop();
      if (folder === "games") rmSync(join(sandbox.dataDir, folder), { recursive: true });
      writeFiles(sandbox.dataDir, { [folder]: "not a folder" });
      return [await outcome(drive, "storage_usage", {}), join(sandbox.dataDir, folder)];
    },
  })),
  {
    step: "storage_usage, the folder of unused-file marks",
    state: "a file where a folder belongs",
    fail: async ({ drive, sandbox }) => {
      await createInstance(drive);
      writeFiles(sandbox.dataDir, { "cache/storage/unused": "not a folder" });
      return [await outcome(drive, "storage_usage", {}), join(sandbox.dataDir, "cache/storage/unused")];
    },
  },
  {
    step: "storage_usage, the folder cache",
    state: "read-only",
    fail: async (context) => {
      await createInstance(context.drive);
      const cache = join(context.sandbox.dataDir, "cache");
      await context.drive.stop();
      return [await outcome(readOnly(context, cache), "storage_usage", {}), cache];
    },
  },

  {
    step: "install_content, the file as the catalogue names it",
    state: "a name too long",
    fail: async ({ drive, standIn }) => {
      const { id, directory } = await fabricInstance(drive);
      const version = standIn.service(Catalogue).add("long", { fileName: `${"n".repeat(300)}.jar` }).modrinth.id;
      const args = { id, kind: "mod", version, curseforge: false };
      return [await outcome(drive, "install_content", args), join(directory, "mods")];
    },
  },
  {
    step: "install_content, the mods folder",
    state: "read-only",
    fail: async (context) => {
      const { instance, mods } = await withMod(context.drive);
      const version = context.standIn.service(Catalogue).add("wanted").modrinth.id;
      await context.drive.stop();
      const args = { id: instance.id, kind: "mod", version, curseforge: false };
      return [await outcome(readOnly(context, mods), "install_content", args), mods];
    },
  },
  {
    step: "export_skin_png, the file in the downloads folder",
    state: "a name too long",
    fail: async ({ drive, sandbox }) => {
      const png = [...skinPng(64, 64, (x, y) => [x, y, 13, 255])];
      return [
        await outcome(drive, "export_skin_png", { name: "n".repeat(300), model: "classic", png }),
        sandbox.downloads,
      ];
    },
  },
  {
    step: "delete_instance, the instance folder",
    state: "a read-only mount point of its own",
    fail: async (context) => {
      const { id, directory } = await createInstance(context.drive);
      writeFiles(directory, { "options.txt": "fov:1" });
      await context.drive.stop();
      return [await outcome(readOnly(context, directory), "delete_instance", { id }), directory];
    },
  },

  // A new instance.
  {
    step: "create_instance, the folder of instances",
    state: "a file where a folder belongs",
    fail: async ({ drive, sandbox }) => {
      writeFiles(sandbox.dataDir, { games: "not a folder" });
      const failure = await drive.failure("create_instance", { name: "New", gameVersion: "1.21.1" });
      return [failure, join(sandbox.dataDir, "games")];
    },
  },
  {
    step: "create_instance, the folder of instances",
    state: "read-only",
    fail: async (context) => {
      const games = join(context.sandbox.dataDir, "games");
      mkdirSync(games);
      const failure = await readOnly(context, games).failure("create_instance", { name: "New", gameVersion: "1.21.1" });
      return [failure, games];
    },
  },

  // A pack from a file.
  ...(
    [
      [
        "an override",
        `overrides/${LONG_NAME}`,
        (context: Context) => localPack(context, (path) => [path], { [`overrides/${LONG_NAME}`]: "x" }),
      ],
      ["an indexed file", `mods/${LONG_NAME}`, (context: Context) => localPack(context, () => [`mods/${LONG_NAME}`])],
      [
        "an override",
        "overrides/d/d/",
        (context: Context) => localPack(context, (path) => [path], { [`overrides/${DEEP_PATH}`]: "x" }),
      ],
    ] as const
  ).map(([what, name, pack]): Case => ({
    step: `import_modrinth_pack, ${what}`,
    state: "a name too long",
    fail: async (context) => [
      await context.drive.failure("import_modrinth_pack", { path: pack(context), optional: true }),
      name,
    ],
  })),
  ...(
    [
      ["missing", () => {}],
      ["a folder where a file belongs", (path: string) => mkdirSync(path)],
    ] as const
  ).map(([state, arrange]): Case => ({
    step: "import_modrinth_pack, the archive picked",
    state,
    fail: async ({ drive, sandbox }) => {
      const path = join(sandbox.downloads, "Picked.mrpack");
      arrange(path);
      return [await drive.failure("import_modrinth_pack", { path, optional: true }), path];
    },
  })),
  // A folder of the player's bound read-only is refused as a mount, and no other state keeps root from a folder.
  {
    step: "install_pack, an update, a world of the player's",
    state: "a name too long",
    fail: async (context) => {
      const { instance, update } = await withPackUpdate(context.drive, context.standIn);
      const world = join(instance.directory, "saves/World");
      deepFolder(world, 2100);
      const failure = await outcome(context.drive, "install_pack", update);
      // Whatever the update left of it, as the sandbox's own removal takes no path this long.
      const games = join(context.sandbox.dataDir, "games");
      const staged = readdirSync(games).filter((name) => name.startsWith(".pack-"));
      for (const folder of [world, ...staged.map((name) => join(games, name))])
        execFileSync("rm", ["-rf", "--", folder]);
      return [failure, join(instance.directory, "saves/World/d/d/")];
    },
  },
  {
    step: "import_modrinth_pack, the folder of instances",
    state: "a file where a folder belongs",
    fail: async (context) => {
      writeFiles(context.sandbox.dataDir, { games: "not a folder" });
      const path = localPack(context, (path) => [path]);
      const failure = await context.drive.failure("import_modrinth_pack", { path, optional: true });
      return [failure, join(context.sandbox.dataDir, "games")];
    },
  },

  {
    step: "import_modrinth_pack, the folder of instances",
    state: "read-only",
    fail: async (context) => {
      const games = join(context.sandbox.dataDir, "games");
      mkdirSync(games);
      const path = localPack(context, (path) => [path]);
      return [await readOnly(context, games).failure("import_modrinth_pack", { path, optional: true }), games];
    },
  },
  {
    step: "import_modrinth_pack, each write",
    state: "a full disk",
    fail: async (context) => {
      const path = localPack(context, (path) => [path], { "overrides/options.txt": "fov:1" });
      const [failures, steps] = await onEveryFullDisk(context.drive, "import_modrinth_pack", { path, optional: true });
      // The pack's file into the store, the staging folder's records, the instance and the caches; the writes after
      // the answer fail no command.
      expect(steps).toBeGreaterThanOrEqual(41);
      expect(failures.length).toBeGreaterThanOrEqual(9);
      return [failures, context.sandbox.dataDir];
    },
  },

  // A Java runtime.
  {
    step: "prepare, an entry of the Java runtime",
    state: "a name too long",
    fail: async ({ drive, sandbox, standIn }) => {
      standIn.service(Adoptium).archives.set(17, tarGz([{ name: `jre/${LONG_NAME}`, content: "x" }]));
      offerWrongJava(drive, sandbox);
      return [await prepareFailure(drive, await instanceOf(drive, "1.20.1")), `jre/${LONG_NAME}`];
    },
  },
  {
    step: "prepare, the folder of runtimes",
    state: "a file where a folder belongs",
    fail: async ({ drive, sandbox }) => {
      offerWrongJava(drive, sandbox);
      const instance = await instanceOf(drive, "1.20.1");
      writeFiles(sandbox.dataDir, { runtimes: "not a folder" });
      return [await prepareFailure(drive, instance), join(sandbox.dataDir, "runtimes")];
    },
  },

  {
    step: "prepare, each write",
    state: "a full disk",
    fail: async ({ drive, sandbox }) => {
      offerWrongJava(drive, sandbox);
      const { id } = await instanceOf(drive, "1.20.1");
      const [failures, steps] = await onEveryFullDisk(drive, "prepare", { id, launch: false });
      // The version, its libraries and assets, the Java runtime's download and unpacking, the natives and the plan.
      expect(steps).toBeGreaterThanOrEqual(27);
      expect(failures.length).toBeGreaterThanOrEqual(27);
      // A file of the Java runtime is told by its path in the archive, as it was met there.
      return [failures, new RegExp(`${sandbox.dataDir}/|Could not unpack jdk-17-jre/`)];
    },
  },

  // The start.
  ...(["launcher.lock", "instances.json", "accounts.json", "launcher-settings.json", "playtime.json"] as const).map(
    (file): Case => ({
      step: `the start, ${file}`,
      state: "a folder where a file belongs",
      fail: async ({ drive, sandbox }) => {
        mkdirSync(join(sandbox.dataDir, file));
        return [await startFailure(drive), join(sandbox.dataDir, file)];
      },
    }),
  ),
  ...(["pack-installs"] as const).map((folder): Case => ({
    step: `the start, ${folder}`,
    state: "a file where a folder belongs",
    fail: async ({ drive, sandbox }) => {
      writeFiles(sandbox.dataDir, { [folder]: "not a folder" });
      return [await startFailure(drive), join(sandbox.dataDir, folder)];
    },
  })),
  ...(["mod-updates", "games", "natives", "runtimes", "cache", "plans", "launcher-update"] as const).map(
    (folder): Case => ({
      step: `the start, ${folder}`,
      state: "a file where a folder belongs",
      fail: async ({ drive, sandbox }) => {
        await createInstance(drive);
        await drive.stop();
        rmSync(join(sandbox.dataDir, folder), { recursive: true, force: true });
        writeFiles(sandbox.dataDir, { [folder]: "not a folder" });
        return [await startOutcome(drive), join(sandbox.dataDir, folder)];
      },
    }),
  ),
  {
    step: "the start, the data folder",
    state: "a file where a folder belongs",
    fail: async ({ drive, sandbox }) => {
      rmSync(sandbox.dataDir, { recursive: true });
      writeFileSync(sandbox.dataDir, "not a folder");
      return [await startFailure(drive), sandbox.dataDir];
    },
  },
  {
    step: "the start, the data folder",
    state: "read-only",
    fail: async (context) => [await startFailure(readOnly(context, context.sandbox.dataDir)), context.sandbox.dataDir],
  },
  {
    step: "the start, each of its writes",
    state: "a full disk",
    fail: async ({ drive, sandbox }) => {
      // A removal to finish, and a content index to make anew.
      await withRemoval(drive);
      await drive.stop();
      rmSync(join(sandbox.dataDir, "cache"), { recursive: true });
      const [told, steps] = await startsOnFullDisk(drive);
      // The content index's files, and the removal's record.
      expect(steps).toBeGreaterThanOrEqual(STEPS);
      expect(told.length).toBeGreaterThan(0);
      return [told, sandbox.dataDir];
    },
  },
];

describe("a file step that fails", () => {
  test.for(CASES)(
    "$step, in the state $state, names its subject",
    async ({ state, fail, refusal }, { drive, sandbox, standIn, newDrive }) => {
      const [failed, names] = await fail({ drive, sandbox, standIn, newDrive });
      if (refusal) return expect(failed).toBe(refusal);
      for (const failure of [failed].flat()) {
        // The sentences of the launcher, above the system's own text that they explain.
        const sentences = failure.replace(/(^|: )[^:]*\(os error \d+\)$/, "");
        expect(sentences, failure).not.toBe("");
        if (typeof names === "string") expect(sentences, failure).toContain(names);
        else expect(sentences, failure).toMatch(names);
        // A temporary or a staging folder is gone with the failure, and no place that the player knows.
        expect(sentences, failure).not.toMatch(/\/\.(tmp|pack-)[^/: ]*|\.tmp\b/);
        const advice = ADVICE[state];
        if (advice) expect(sentences, failure).toMatch(advice);
      }
    },
  );
});
