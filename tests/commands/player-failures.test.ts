/**
 * What a player who is not root meets: files and folders it may not read or write, links that lead nowhere, round in a
 * loop or out of the launcher's folders, and pipes or sockets where files belong. Each failure names the file or
 * folder as the player knows it and says what to do; none is the bare text of the system.
 */
import { chmodSync, existsSync, mkdirSync, readdirSync, rmSync, symlinkSync, utimesSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { instanceOf, prepare, prepareFailure } from "../rig/installing";
import { mountedProgram } from "../rig/mounts";
import {
  CommandFailed,
  createInstance,
  describe,
  expect,
  playerTest,
  signIn,
  test,
  writeFiles,
  type Drive,
  type Sandbox,
} from "../rig";
import { jar, zip, type StandIn } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";

/** What the player is told to do, by the state met. */
const ADVICE = {
  unreadable: /Check that it may be read and written, then try again/,
  "read-only": /Make it writable, then try again/,
  "a link loop": /Replace the link with what it leads to, or remove it, then try again/,
  "a pipe":
    /(A named pipe where that file|Something other than a file where that log) belongs is in the way\. Move or rename it, then try again/,
  "a socket": /A socket or a device where that file belongs is in the way\. Move or rename it, then try again/,
  "a dangling link": /Restore what it leads to, or remove the link|Put the marker file itself in its place/,
  "cut short": /is cut short or damaged\. Copy or download it again whole, then import it again/,
} as const;
type State = keyof typeof ADVICE;

interface Context {
  drive: Drive;
  sandbox: Sandbox;
  standIn: StandIn;
  newDrive: (options?: { program?: string }) => Drive;
}

interface Case {
  command: string;
  state: State;
  /** Arranges the state, meets the failure, and gives it with the file or folder that it must name. */
  fail: (context: Context) => Promise<[failure: string, names: string]>;
  /** What to do, where the step says it in words of its own. */
  advice?: RegExp;
}

/** The launcher, run where `folder` cannot be written. */
function readOnly({ sandbox, newDrive }: Context, folder: string): Drive {
  return newDrive({ program: mountedProgram(sandbox, [["--ro-bind", folder, folder]]) });
}

function fifo(path: string): void {
  execFileSync("mkfifo", [path]);
}

/** A socket file that nobody listens on any more. */
function socket(path: string): void {
  execFileSync("python3", ["-c", "import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", path]);
}

/** Each kind of entry that is no regular file, made at a path. */
const NO_FILE = {
  "a link loop": (path: string) => symlinkSync(path, path),
  "a pipe": fifo,
  "a socket": socket,
} as const;

async function failure(drive: Drive, command: string, args: object): Promise<string> {
  return drive.call(command, args).then(
    () => "",
    (error: unknown) => {
      if (!(error instanceof CommandFailed)) throw error;
      return String(error.error);
    },
  );
}

/** The failure that stops the start, as the start-up dialog shows it. */
async function startFailure(drive: Drive): Promise<string> {
  expect((await drive.failToStart()).code).toBe(1);
  const line = drive.stderr.split("\n").find((text) => text.startsWith("Project Velmor startup failed: "));
  return line?.replace("Project Velmor startup failed: ", "") ?? "";
}

/** A Fabric instance with one mod of the player's. */
async function withMod(drive: Drive): Promise<{ instance: Instance; mods: string; mod: string }> {
  const created = await createInstance(drive);
  const instance = await drive.call<Instance>("save_instance", {
    instance: { ...created, loader: { kind: "fabric", version: "0.16.9" } },
  });
  const mods = join(instance.directory, "mods");
  writeFiles(mods, { "own.jar": jar({ "fabric.mod.json": '{"id":"own","version":"1"}' }) });
  // So that the player owns what the test wrote.
  await drive.restart();
  return { instance, mods, mod: join(mods, "own.jar") };
}

/** A picked file of the player's that the launcher may import. */
function picked(sandbox: Sandbox, name = "Picked.jar"): string {
  const path = join(sandbox.downloads, name);
  writeFileSync(path, jar({ "fabric.mod.json": '{"id":"picked","version":"1"}' }));
  return path;
}

/** A picked archive whose last entry runs on past the end of the file, as in one cut short while it was copied. */
function cutShort(sandbox: Sandbox, name: string, entries: Record<string, string>): string {
  const bytes = zip({ ...entries, "tail.bin": { content: "x".repeat(4096), stored: true } });
  const end = bytes.length - 22;
  for (let record = bytes.readUInt32LE(end + 16); record < end;) {
    const nameLength = bytes.readUInt16LE(record + 28);
    if (bytes.toString("utf8", record + 46, record + 46 + nameLength) === "tail.bin") {
      // Its packed and unpacked sizes, as the central directory gives them.
      bytes.writeUInt32LE(1 << 20, record + 20);
      bytes.writeUInt32LE(1 << 20, record + 24);
    }
    record += 46 + nameLength + bytes.readUInt16LE(record + 30) + bytes.readUInt16LE(record + 32);
  }
  const path = join(sandbox.downloads, name);
  writeFileSync(path, bytes);
  return path;
}

const removal = (id: string, filename = "own.jar") => ({
  id,
  kind: "mod",
  filename,
  includeDependents: false,
  expectedDependents: [],
  cleanupDependencies: [],
});

/** The commands that read the mods folder, with their arguments. */
const READING_MODS = (id: string, version: string): [string, object][] => [
  ["change_mod", { id, filename: "own.jar", action: "disable" }],
  ["change_content", { id, kind: "mod", filename: "own.jar", action: "remove" }],
  ["remove_content", removal(id)],
  ["import_mod", { id, path: "" }],
  ["installed_mod_versions", { id, filename: "own.jar" }],
  ["content_membership", { id, kind: "mod" }],
  ["content_membership_stamp", { id, kind: "mod" }],
  ["check_project_membership", { id, kind: "mod", projects: ["alpha"] }],
  ["install_modrinth_mod", { id, version }],
  ["install_content", { id, kind: "mod", version, curseforge: false }],
];

const WHOSE = {
  installed_mod_versions: ["the catalogue's"],
  content_identity_files: ["the player's"],
  content_membership: ["the player's", "the catalogue's"],
  check_project_membership: ["the player's", "the catalogue's"],
} as const;

const CASES: Case[] = [
  // Files and folders that the player may not read.
  ...(["import_mod", "import_content"] as const).map((command): Case => ({
    command: `${command}, the file picked`,
    state: "unreadable",
    fail: async ({ drive, sandbox }) => {
      const { instance } = await withMod(drive);
      const path = command === "import_mod" ? picked(sandbox) : picked(sandbox, "Pack.zip");
      chmodSync(path, 0);
      const args =
        command === "import_mod" ? { id: instance.id, path } : { id: instance.id, kind: "resourcepack", path };
      return [await failure(drive, command, args), path];
    },
  })),
  ...(["import_mod", "import_content"] as const).map((command): Case => ({
    command: `${command}, the file picked`,
    state: "cut short",
    fail: async ({ drive, sandbox }) => {
      const { instance } = await withMod(drive);
      const [path, args] =
        command === "import_mod"
          ? [cutShort(sandbox, "Short.jar", { "fabric.mod.json": '{"id":"short","version":"1"}' }), {}]
          : [cutShort(sandbox, "Short.zip", { "pack.mcmeta": "{}" }), { kind: "resourcepack" }];
      return [await failure(drive, command, { ...args, id: instance.id, path }), path];
    },
  })),
  // Neither read nor searched, or read but not searched: then each entry's look fails on its own.
  ...[0, 0o600].flatMap((mode) =>
    READING_MODS("", "").map(([command]): Case => ({
      command: `${command}, mods/ ${mode.toString(8).padStart(4, "0")}`,
      state: "unreadable",
      fail: async ({ drive, sandbox, standIn }) => {
        const { instance, mods } = await withMod(drive);
        const version = standIn.service(Catalogue).add("alpha").modrinth.id;
        const [, args] = READING_MODS(instance.id, version).find(([name]) => name === command)!;
        if (command === "import_mod") Object.assign(args, { path: picked(sandbox) });
        chmodSync(mods, mode);
        return [await failure(drive, command, args), mods];
      },
    })),
  ),
  {
    command: "import_content, resourcepacks/ 0000",
    state: "unreadable",
    fail: async ({ drive, sandbox }) => {
      const { instance } = await withMod(drive);
      const packs = join(instance.directory, "resourcepacks");
      mkdirSync(packs);
      chmodSync(packs, 0);
      const args = { id: instance.id, kind: "resourcepack", path: picked(sandbox, "Pack.zip") };
      return [await failure(drive, "import_content", args), packs];
    },
  },
  ...(["content_membership_stamp", "check_project_membership"] as const).map((command): Case => ({
    command: `${command}, the instance folder 0600`,
    state: "unreadable",
    fail: async ({ drive }) => {
      const { instance } = await withMod(drive);
      chmodSync(instance.directory, 0o600);
      const args = { id: instance.id, kind: "mod", projects: ["alpha"] };
      return [await failure(drive, command, args), instance.directory];
    },
  })),
  ...(
    [
      ["installed_mod_versions", (name: string) => ({ filename: name })],
      ["content_identity_files", (name: string) => ({ kind: "mod", filenames: [name] })],
      ["content_membership", () => ({ kind: "mod" })],
      ["check_project_membership", () => ({ kind: "mod", projects: ["alpha"] })],
    ] as const
  ).flatMap(([command, args]) =>
    // Only the steps that read the mod's bytes: the others take its digest from its record.
    WHOSE[command].map((whose): Case => ({
      command: `${command}, ${whose} mod`,
      state: "unreadable",
      fail: async ({ drive, standIn }) => {
        const { instance, mods } = await withMod(drive);
        const release = standIn.service(Catalogue).add("alpha").modrinth;
        await drive.call("install_modrinth_mod", { id: instance.id, version: release.id });
        const mod = join(mods, whose === "the player's" ? "own.jar" : release.fileName);
        chmodSync(mod, 0);
        // Changed since it was read, so that no digest of it that the launcher keeps still holds.
        utimesSync(mod, 1, 1);
        const name = whose === "the player's" ? "own.jar" : release.fileName;
        return [await failure(drive, command, { ...args(name), id: instance.id }), mod];
      },
    })),
  ),
  ...(["finish_mod_removal", "undo_content_removal"] as const).map((command): Case => ({
    command: `${command}, an entry of .removed/`,
    state: "unreadable",
    fail: async ({ drive, standIn }) => {
      const { instance, mods } = await withMod(drive);
      const mod = standIn.service(Catalogue).add("alpha").modrinth;
      await drive.call("install_modrinth_mod", { id: instance.id, version: mod.id });
      const { batch } = await drive.call<{ batch: string }>("remove_content", removal(instance.id, mod.fileName));
      // The copy that the finish lets go, or the record that the undo reads.
      const [copy] = readdirSync(join(mods, ".removed")).filter((name) => name.endsWith(mod.fileName));
      const entry = join(mods, ".removed", command === "finish_mod_removal" ? copy! : `${batch}.json`);
      chmodSync(entry, 0);
      const args = { id: instance.id, kind: "mod", batch };
      return [await failure(drive, command, args), entry];
    },
  })),

  // The start, with a state file that is no regular file.
  ...(["launcher.lock", "instances.json", "launcher-settings.json", "accounts.json", "playtime.json"] as const).map(
    (file): Case => ({
      command: `the start, ${file}`,
      state: "a link loop",
      fail: async ({ drive, sandbox }) => {
        NO_FILE["a link loop"](join(sandbox.dataDir, file));
        return [await startFailure(drive), join(sandbox.dataDir, file)];
      },
    }),
  ),
  ...(["launcher-settings.json", "instances.json", "accounts.json", "playtime.json"] as const).flatMap((file) =>
    (["a pipe", "a socket"] as const).map((state): Case => ({
      command: "the start",
      state,
      fail: async ({ drive, sandbox }) => {
        NO_FILE[state](join(sandbox.dataDir, file));
        return [await startFailure(drive), join(sandbox.dataDir, file)];
      },
    })),
  ),
  {
    command: "the start",
    state: "a dangling link",
    fail: async ({ drive, sandbox }) => {
      await createInstance(drive);
      await drive.stop();
      const library = join(sandbox.dataDir, "instances.json");
      rmSync(library);
      symlinkSync(join(sandbox.home, "backup/instances.json"), library);
      return [await startFailure(drive), library];
    },
  },

  // The instance's marker.
  {
    command: "mods",
    state: "a pipe",
    fail: async ({ drive }) => {
      const { instance } = await withMod(drive);
      const marker = join(instance.directory, ".velmor-instance");
      rmSync(marker);
      fifo(marker);
      return [await failure(drive, "mods", { id: instance.id }), marker];
    },
  },
  ...(["mods", "remove_content", "save_instance"] as const).map((command): Case => ({
    command,
    state: "a dangling link",
    fail: async ({ drive, sandbox }) => {
      const { instance } = await withMod(drive);
      const marker = join(instance.directory, ".velmor-instance");
      rmSync(marker);
      symlinkSync(join(sandbox.home, "elsewhere"), marker);
      const args =
        command === "mods"
          ? { id: instance.id }
          : command === "remove_content"
            ? removal(instance.id)
            : { instance: { ...instance, memoryMaxMb: 4096 } };
      return [await failure(drive, command, args), marker];
    },
  })),

  // Smaller ones.
  ...(["a link loop", "a pipe"] as const).map((state): Case => ({
    command: "read_log_file",
    state,
    fail: async ({ drive }) => {
      const { id, directory } = await createInstance(drive);
      writeFiles(directory, { "logs/latest.log": "" });
      const log = join(directory, "logs/odd.log");
      NO_FILE[state](log);
      await drive.restart();
      return [await failure(drive, "read_log_file", { id, name: "odd.log" }), log];
    },
  })),
  ...(["a link loop", "a pipe"] as const).map((state): Case => ({
    command: "import_mod",
    state,
    fail: async ({ drive, sandbox }) => {
      const { instance } = await withMod(drive);
      const path = join(sandbox.downloads, "Odd.jar");
      NO_FILE[state](path);
      return [await failure(drive, "import_mod", { id: instance.id, path }), path];
    },
    advice: state === "a pipe" ? /is not a regular file\. Choose a \.jar file/ : /Choose the \.jar file itself/,
  })),
  {
    command: "prepare, a folder of natives/",
    state: "unreadable",
    fail: async ({ drive, sandbox }) => {
      const instance = await instanceOf(drive, "1.20.1");
      await prepare(drive, instance);
      // Its natives to be unpacked again, in a folder that the player may no longer write.
      const natives = join(sandbox.dataDir, "natives");
      const [folder] = readdirSync(natives).map((name) => join(natives, name));
      rmSync(join(folder!, "current"), { recursive: true });
      chmodSync(folder!, 0o500);
      return [await prepareFailure(drive, instance), folder!];
    },
  },
  {
    // The launcher makes the folder of the game's Quick Play log; the game writes its other logs itself.
    command: "prepare for a launch, quickPlay/ 0500",
    state: "unreadable",
    fail: async ({ drive, standIn }) => {
      const { id, directory } = await createInstance(drive);
      const folder = join(directory, "quickPlay");
      mkdirSync(folder);
      await drive.restart();
      await signIn(drive, standIn);
      chmodSync(folder, 0o500);
      return [await failure(drive, "prepare", { id, launch: true }), folder];
    },
  },
  {
    command: "prepare, a loader's folder of cache/loaders/",
    state: "unreadable",
    fail: async ({ drive, sandbox }) => {
      const instance = await instanceOf(drive, "1.20.1", { loader: { kind: "forge", version: "47.2.0" } });
      await prepare(drive, instance);
      // Its installer to be run again, beside it in a folder that the player may no longer write.
      const loaders = join(sandbox.dataDir, "cache/loaders/forge/1.20.1");
      const [folder] = readdirSync(loaders).map((name) => join(loaders, name));
      rmSync(join(folder!, "installed-v1.json"));
      chmodSync(folder!, 0o500);
      return [await prepareFailure(drive, instance), folder!];
    },
    advice: /Could not make a working folder in .*\. Check that it may be read and written, then try again/,
  },
  {
    command: "delete_instance",
    state: "a pipe",
    fail: async ({ drive }) => {
      const { id, directory } = await createInstance(drive);
      rmSync(directory, { recursive: true });
      fifo(directory);
      return [await failure(drive, "delete_instance", { id }), directory];
    },
    advice: /Something other than a folder where the instance folder .* belongs is in the way\. Move or rename it/,
  },
  {
    command: "delete_screenshot",
    state: "read-only",
    fail: async (context) => {
      const { directory } = await createInstance(context.drive);
      const folder = join(directory, "screenshots");
      writeFiles(folder, { "a.png": "shot" });
      await context.drive.stop();
      const drive = readOnly(context, folder);
      const { shots } = await drive.call<{ shots: object[] }>("screenshots");
      return [await failure(drive, "delete_screenshot", shots[0]!), join(folder, "a.png")];
    },
  },
];

describe("as a player who is not root", () => {
  playerTest.for(CASES)(
    "$command, in the state $state, names its subject and what to do",
    async ({ state, fail, advice }, { drive, sandbox, standIn, newDrive }) => {
      const [failed, names] = await fail({ drive, sandbox, standIn, newDrive });
      expect(failed, "the step must fail").not.toBe("");
      // The sentences of the launcher, above the system's own text that they explain.
      const sentences = failed.replace(/(^|: )[^:]*\(os error \d+\)$/, "");
      expect(sentences, failed).toContain(names);
      expect(sentences, failed).toMatch(advice ?? ADVICE[state]);
      expect(sentences, failed).not.toMatch(/\/\.(tmp|pack-)[^/: ]*|\.tmp\b/);
    },
  );
});

playerTest("a mod that the player may not read is removed all the same, and comes back", async ({ drive }) => {
  const { instance, mods, mod } = await withMod(drive);
  chmodSync(mod, 0);
  const { batch } = await drive.call<{ batch: string }>("remove_content", removal(instance.id));
  expect(existsSync(mod)).toBe(false);
  await drive.call("undo_content_removal", { id: instance.id, kind: "mod", batch });
  expect(readdirSync(mods).filter((name) => !name.startsWith("."))).toEqual(["own.jar"]);
});

describe("a link of the player's in a content folder", () => {
  const FOLDERS = [
    ["mods", "mod", "own.jar", "linked.jar"],
    ["resourcepacks", "resourcepack", "own.zip", "linked.zip"],
  ] as const;
  const LINKS = {
    "that leads nowhere": (target: string) => target,
    "that leads round in a loop": (_target: string, link: string) => link,
    "to a file elsewhere": (target: string) => (writeFileSync(target, zip({ "pack.mcmeta": "{}" })), target),
  } as const;

  playerTest.for(
    FOLDERS.flatMap(([folder, ...rest]) => Object.keys(LINKS).map((link) => [folder, link, ...rest] as const)),
  )(
    "in %s, a link %s is listed, left alone and removed as the link alone",
    async ([folderName, how, kind, own, name], { drive, sandbox }) => {
      const { id, directory } = await createInstance(drive);
      const folder = join(directory, folderName);
      writeFiles(folder, { [own]: zip({ "pack.mcmeta": "{}" }) });
      const target = join(sandbox.home, `shared-${name}`);
      const link = join(folder, name);
      symlinkSync(LINKS[how as keyof typeof LINKS](target, link), link);
      writeFiles(folder, { [`other-${own}`]: zip({ "pack.mcmeta": "{}" }) });
      await drive.restart();
      const before = existsSync(target);

      // Beside the link, what reads the folder as a whole still works.
      for (const [command, args] of [
        ["mods", { id }],
        ["content_membership", { id, kind }],
        ["check_project_membership", { id, kind, projects: ["not-there"] }],
      ] as const) {
        await expect(drive.call(command, args), command).resolves.toBeDefined();
      }
      await drive.call("remove_content", { ...removal(id, `other-${own}`), kind });
      expect(existsSync(join(folder, `other-${own}`))).toBe(false);
      expect(existsSync(target)).toBe(before);

      // Listed beside the other files, which the launcher manages as ever.
      const { files } = await drive.call<{ files: { filename: string }[] }>("content_listing", { id, kind });
      expect(files.map(({ filename }) => filename)).toEqual([name, own]);
      const refused = await failure(drive, "change_content", { id, kind, filename: name, action: "disable" });
      expect(refused).toContain(link);
      expect(refused).toMatch(/is a link of your own, which the launcher does not manage/);
      expect(refused).not.toMatch(/\bMod\b/);
      await drive.call("change_content", { id, kind, filename: own, action: "disable" });

      // The link goes, and comes back with an undo; what it leads to stays where it is.
      const { batch } = await drive.call<{ batch: string }>("remove_content", { ...removal(id, name), kind });
      expect(readdirSync(folder).filter((entry) => !entry.startsWith("."))).toEqual([`${own}.disabled`]);
      expect(existsSync(target)).toBe(before);
      await drive.call("undo_content_removal", { id, kind, batch });
      expect(
        readdirSync(folder)
          .filter((entry) => !entry.startsWith("."))
          .sort(),
      ).toEqual([name, `${own}.disabled`]);
      await drive.call("remove_content", { ...removal(id, name), kind });
      expect(existsSync(target)).toBe(before);
    },
  );
});

test("a data folder whose path is not UTF-8 text is named, with why and what to do", async ({ drive, sandbox }) => {
  // A home folder of a legacy encoding: "café" in Latin-1.
  const legacy = Buffer.concat([Buffer.from(`${sandbox.root}/caf`), Buffer.from([0xe9])]);
  mkdirSync(legacy);
  symlinkSync(legacy, join(sandbox.root, "legacy"));
  drive.env.VELMOR_DATA_DIR = join(sandbox.root, "legacy/data");
  // The commands that would answer with a path of the data folder name it; the others work.
  for (const [command, args] of [
    ["create_instance", { name: "New", gameVersion: "1.21.1" }],
    ["storage_usage", {}],
  ] as const) {
    const failed = await failure(drive, command, args);
    expect(failed, command).toContain(`${sandbox.root}/caf\ufffd/data`);
    expect(failed, command).toMatch(/^The path .* is not UTF-8 text.*Rename that folder or file with a UTF-8 name/);
  }
  expect(await drive.call("instances")).toEqual([]);
  for (const kind of ["mods", "archives"]) await drive.call("cleanup_storage", { kind, candidates: [] });
});
