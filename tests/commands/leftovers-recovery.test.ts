import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { PackInstallOutcome } from "../../apps/desktop/ui/src/bridge/types/packs";
import { createInstance, expect, interrupt, snapshot, sweep, test, writeFiles, type Drive, type Sandbox } from "../rig";
import { sha1 } from "../stand-in";
import { Catalogue, type Release } from "../stand-in/catalogue";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

function smallPack(catalogue: Catalogue) {
  const mod = catalogue.add("alpha");
  const pack = catalogue.add("voyage", {
    type: "modpack",
    pack: { files: [mod], overrides: { "config/version.txt": "1" } },
  });
  return { mod, pack };
}

/** With the steps that each takes, and how many of them leave its staging folder behind. */
const PACK_COMMANDS = [
  {
    command: "install_modrinth_pack",
    args: (pack: Release) => ({ version: pack.modrinth.id, optional: true }),
    least: { steps: 27, staging: 10 },
  },
  {
    command: "install_curseforge_pack",
    args: (pack: Release) => ({ version: pack.curseforge.id.replace("cf:", ""), optional: true }),
    least: { steps: 32, staging: 14 },
  },
  {
    command: "import_modrinth_pack",
    args: (_pack: Release, archive: string) => ({ path: archive, optional: true }),
    least: { steps: 24, staging: 10 },
  },
] as const;

test.for(PACK_COMMANDS)(
  "a kill at any step of $command leaves the instance whole or nothing, and the next start no leftovers",
  async ({ command, args, least }, { drive, sandbox, standIn }) => {
    const { mod, pack } = smallPack(standIn.service(Catalogue));
    const archive = join(sandbox.root, "voyage.mrpack");
    writeFiles(sandbox.root, { "voyage.mrpack": pack.modrinth.bytes });
    const provider = command === "install_curseforge_pack" ? "curseforge" : "modrinth";

    const games = join(sandbox.dataDir, "games");
    const seen = { staging: 0, unstored: 0 };

    const steps = await sweep(drive, {
      work: () => drive.call(command, args(pack, archive)),
      check: async () => {
        const killed = existsSync(games) ? readdirSync(games) : [];
        const instances = await drive.call<Instance[]>("instances");
        expect(instances.length).toBeLessThanOrEqual(1);
        if (killed.some((name) => name.startsWith(".pack-"))) seen.staging++;
        if (instances.length === 0 && killed.some((name) => UUID.test(name))) seen.unstored++;
        for (const { directory } of instances) {
          const files = snapshot(directory);
          expect(files[`mods/${mod[provider].fileName}`]).toBe(sha1(mod[provider].bytes));
          expect(files["config/version.txt"]).toBe(sha1("1"));
        }
      },
    });
    expect(steps).toBeGreaterThanOrEqual(least.steps);
    // Kills left a staging folder, and those from the move into place to the record's write a folder without it.
    expect(seen.staging).toBeGreaterThanOrEqual(least.staging);
    expect(seen.unstored).toBeGreaterThanOrEqual(3);
  },
);

test("a kill at any step of a deletion into the trash leaves the instance listed and whole, or no record and the folder in the trash", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const { pack } = smallPack(standIn.service(Catalogue));
  const instance = await drive.call<Instance>("install_modrinth_pack", { version: pack.modrinth.id, optional: true });
  writeFiles(instance.directory, { "saves/World/level.dat": "world" });
  const before = snapshot(instance.directory);
  const trashed = join(sandbox.trash, instance.id);
  const seen = { whole: 0, trashed: 0, finished: 0 };

  const steps = await sweep(drive, {
    work: () => drive.call("delete_instance", { id: instance.id }),
    check: async ({ struck }) => {
      const listed = (await drive.call<Instance[]>("instances")).some(({ id }) => id === instance.id);
      if (listed) {
        seen.whole++;
        expect(snapshot(instance.directory)).toEqual(before);
        expect(existsSync(trashed)).toBe(false);
        return;
      }
      seen.trashed++;
      expect(existsSync(instance.directory)).toBe(false);
      // The trash's own record of it may be what a kill cut short; the folder is whole.
      expect(snapshot(trashed)).toEqual(before);
      await drive.stop();
      if (struck && drive.stderr.includes("was cut short after its folder went to the trash")) seen.finished++;
    },
  });
  // The record of the deletion, the trash's moves and flushes, the library's write.
  expect(steps).toBeGreaterThanOrEqual(14);
  expect(seen.whole).toBeGreaterThanOrEqual(5);
  expect(seen.trashed).toBeGreaterThanOrEqual(10);
  // Cut off between the move to the trash and the library's write, and finished by the start.
  expect(seen.finished).toBeGreaterThanOrEqual(2);
});

test("a deletion cut short of an instance on a drive that is away is finished only once the drive is back", async ({
  drive,
  sandbox,
}) => {
  const made = await createInstance(drive);
  const instance = await drive.call<Instance>("save_instance", {
    instance: { ...made, directory: join(sandbox.home, "Drive/Elsewhere") },
  });
  writeFiles(instance.directory, { "saves/World/level.dat": "world" });
  await drive.stop();
  const record = `instance-deletions/${instance.id}.json`;
  writeFiles(sandbox.dataDir, { [record]: JSON.stringify({ id: instance.id, directory: instance.directory }) });
  const away = join(sandbox.home, "Drive-away");
  renameSync(join(sandbox.home, "Drive"), away);

  // Nothing tells a drive that is away from a folder that went to the trash: the record stays, and so does the instance.
  expect((await drive.call<Instance[]>("instances")).map(({ id }) => id)).toContain(instance.id);
  await drive.stop();
  expect(existsSync(join(sandbox.dataDir, record))).toBe(true);

  // Back, and whole: the deletion never got so far as to move it.
  renameSync(away, join(sandbox.home, "Drive"));
  expect((await drive.call<Instance[]>("instances")).map(({ id }) => id)).toContain(instance.id);
  await drive.stop();
  expect(existsSync(join(sandbox.dataDir, record))).toBe(false);
  expect(readFileSync(join(instance.directory, "saves/World/level.dat"), "utf8")).toBe("world");
});

/** Where the instance's folder is, how it is made, and what a sweep of its deletion must see at least. */
const DELETIONS_FOR_GOOD = [
  { where: "in games", least: { steps: 28, whole: 7, gone: 22 } },
  { where: "in a folder of the player's choosing", least: { steps: 22, whole: 8, gone: 15 } },
];

test.for(DELETIONS_FOR_GOOD)(
  "a kill at any step of a deletion for good of an instance $where leaves it listed and whole, or neither record nor folder",
  async ({ where, least }, { drive, sandbox, standIn }) => {
    const { pack } = smallPack(standIn.service(Catalogue));
    let instance: Instance;
    if (where === "in games") {
      instance = await drive.call<Instance>("install_modrinth_pack", { version: pack.modrinth.id, optional: true });
    } else {
      const made = await createInstance(drive);
      const elsewhere = { ...made, directory: join(sandbox.home, "Elsewhere") };
      instance = await drive.call<Instance>("save_instance", { instance: elsewhere });
      // The folder it was made in is no longer its own.
      rmSync(made.directory, { recursive: true });
    }
    writeFiles(instance.directory, { "saves/World/level.dat": "world", "saves/World/region/r.0.0.mca": "region" });
    writeFiles(sandbox.home, { ".local/share/Trash": "a file in the way" });
    const before = snapshot(instance.directory);
    const seen = { whole: 0, gone: 0 };

    const steps = await sweep(drive, {
      work: () => drive.call("delete_instance", { id: instance.id }),
      check: async () => {
        const listed = (await drive.call<Instance[]>("instances")).some(({ id }) => id === instance.id);
        const games = readdirSync(join(sandbox.dataDir, "games"));
        expect(games.filter((name) => name.startsWith(".velmor-deleting-"))).toEqual([]);
        if (listed) {
          seen.whole++;
          expect(snapshot(instance.directory)).toEqual(before);
        } else {
          seen.gone++;
          expect(existsSync(instance.directory)).toBe(false);
        }
      },
    });
    // The record of the deletion, the move aside and its flush, the library's write, and the files' deletions.
    expect(steps).toBeGreaterThanOrEqual(least.steps);
    expect(seen.whole).toBeGreaterThanOrEqual(least.whole);
    expect(seen.gone).toBeGreaterThanOrEqual(least.gone);
  },
);

test("a start removes the temporaries of killed writes where they are made, and no file of a player or a mod", async ({
  drive,
  sandbox,
}) => {
  const instance = await createInstance(drive);
  const pending = crypto.randomUUID();
  await drive.stop();
  const journal = `pack-installs/${pending}`;
  writeFiles(sandbox.dataDir, {
    [`${journal}/request.json`]: JSON.stringify({ id: pending, title: "Voyage", source: { modrinth: "AAAAAAAA" } }),
  });
  const own = ".velmor-Abc123.tmp";
  const left = [
    own,
    `cache/${own}`,
    `plans/${own}`,
    `${journal}/${own}`,
    // The name of earlier versions, where only the launcher writes: in its caches at any depth, whatever the age.
    "cache/.tmp000000",
    "cache/storage/.tmpZzZzZz",
    "cache/content/sha512/ab/.tmpq1W2e3",
    "cache/versions/1.21.1/.tmpq1W2e3",
    "cache/libraries/org/ow2/.tmpq1W2e3",
    "cache/assets/objects/ab/.tmpq1W2e3",
    "cache/metadata/.tmpq1W2e3",
    "plans/.tmpq1W2e3",
    `${journal}/.tmpxYz789`,
  ];
  const inInstance = [own, `mods/${own}`, `shaderpacks/${own}`, `resources/${own}`, `resources/sound/step/${own}`];
  // What a player or a mod may name a file, and near misses of the launcher's name.
  const kept = [".tmpNotes1", ".tmpAbc12", ".velmor-Abc12.tmp", "cache/.tmpAb-123", "cache/x.tmpAbc123"];
  const keptInInstance = [
    ".tmpBackup",
    "mods/.tmpMyMod1",
    "resourcepacks/.tmpPack01",
    "shaderpacks/.tmpShadr1",
    "resources/sound/.tmpSteps",
    `saves/World/${own}`,
    `mods/${own}.jar`,
    `mods/sub/${own}`,
  ];
  for (const [folder, names] of [
    [sandbox.dataDir, [...left, ...kept]],
    [instance.directory, [...inInstance, ...keptInInstance]],
  ] as const) {
    writeFiles(folder, Object.fromEntries(names.map((name) => [name, "bytes"])));
  }
  writeFiles(sandbox.dataDir, { ".tmpFolder/inside": "bytes", "cache/versions/.tmpFolder/half": "unpacked" });
  // A runtime or natives unpacked into a folder beside the one it replaces, and the download of a runtime.
  const natives = `natives/${instance.id}`;
  const staged = [
    `games/${own}`,
    `runtimes/${own}`,
    `runtimes/downloads/${own}`,
    `${natives}/${own}`,
    `${natives}/.tmpq1W2e3`,
  ];
  const unpacked = ["runtimes/21/bin/java", `${natives}/current/liblwjgl.so`, `${natives}/complete-v1.json`];
  writeFiles(sandbox.dataDir, {
    [`games/${own}/.velmor-instance`]: crypto.randomUUID(),
    [`runtimes/${own}/bin/java`]: "half",
    [`runtimes/downloads/${own}`]: "half",
    [`${natives}/${own}/liblwjgl.so`]: "half",
    [`${natives}/.tmpq1W2e3/liblwjgl.so`]: "half",
    ...Object.fromEntries(unpacked.map((name) => [name, "whole"])),
  });

  await drive.call("instances");
  const present = (folder: string) => (name: string) => existsSync(join(folder, name));
  expect(left.filter(present(sandbox.dataDir))).toEqual([]);
  expect(inInstance.filter(present(instance.directory))).toEqual([]);
  expect(existsSync(join(sandbox.dataDir, "cache/versions/.tmpFolder"))).toBe(false);
  expect(staged.filter(present(sandbox.dataDir))).toEqual([]);
  expect(unpacked.filter(present(sandbox.dataDir))).toEqual(unpacked);
  expect(kept.filter(present(sandbox.dataDir))).toEqual(kept);
  expect(keptInInstance.filter(present(instance.directory))).toEqual(keptInInstance);
  expect(existsSync(join(sandbox.dataDir, ".tmpFolder/inside"))).toBe(true);
  expect(await drive.call<{ id: string }[]>("pending_pack_installs")).toMatchObject([{ id: pending }]);
});

test.for([
  { left: "without the mark of an unstored instance", marked: false },
  // As a launcher before this one left them when stopped between saving the library and taking the mark away.
  { left: "still marked as unstored", marked: true },
])(
  "pack instances never played, $left, outlive a library file moved aside, and are back with it",
  async ({ marked }, { drive, sandbox, standIn }) => {
    const { pack } = smallPack(standIn.service(Catalogue));
    // One installed by a command that keeps no journal, one by one that does.
    const bare = await drive.call<Instance>("install_modrinth_pack", { version: pack.modrinth.id, optional: true });
    const outcome = await drive.call<Outcome>("install_pack", {
      request: request(crypto.randomUUID(), pack),
      progress: "p",
    });
    if (!("installed" in outcome)) throw new Error("not installed");
    const installed = [bare, outcome.installed];
    await drive.stop();
    const files = installed.map(({ directory }) => snapshot(directory));
    if (marked) for (const { id, directory } of installed) writeFiles(directory, { ".velmor-pack-unstored": id });
    const left = installed.map(({ directory }) => snapshot(directory));

    const library = join(sandbox.dataDir, "instances.json");
    renameSync(library, `${library}.aside`);
    await drive.start();
    expect(await drive.call("instances")).toEqual([]);
    await drive.stop();
    expect(installed.map(({ directory }) => snapshot(directory))).toEqual(left);
    for (const { directory } of installed)
      expect(drive.stderr).toContain(`No instance names ${directory}, which is kept`);

    // Stored after all: the start takes the mark away once the library names them.
    renameSync(`${library}.aside`, library);
    await drive.start();
    expect(await drive.call("instances")).toEqual(installed);
    expect(installed.map(({ directory }) => snapshot(directory))).toEqual(files);
  },
);

test("an install cut short between its move into place and its record is kept whole by the next start, which says so", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const { pack } = smallPack(standIn.service(Catalogue));
  const games = join(sandbox.dataDir, "games");
  const library = join(sandbox.dataDir, "instances.json");
  const unstored = () =>
    (existsSync(games) ? readdirSync(games) : []).filter(
      (name) => UUID.test(name) && !(existsSync(library) && readFileSync(library, "utf8").includes(name)),
    );
  // Killed once its folder is in place and before its record is stored.
  for (let step = 1; unstored().length === 0; step++) {
    expect(step).toBeLessThan(500);
    const struck = await interrupt(drive, "kill", step, () =>
      drive.call("install_modrinth_pack", { version: pack.modrinth.id, optional: true }),
    );
    expect(struck).toBe(true);
  }
  const folder = join(games, unstored()[0]!);
  expect(existsSync(join(folder, ".velmor-pack-unstored"))).toBe(true);
  const whole = snapshot(folder);
  await drive.start();
  expect(await drive.call("instances")).toEqual([]);
  await drive.stop();
  // Its mark cannot tell it from an instance that a library moved aside stores.
  expect(snapshot(folder)).toEqual(whole);
  expect(drive.stderr).toContain(`No instance names ${folder}, which is kept as it is`);
});

type Outcome = PackInstallOutcome;

function request(id: string, release: Release, update = false) {
  return { id, update: update ? {} : null, title: "Voyage", source: { modrinth: release.modrinth.id } };
}

/** A linked instance whose switch to version 2 was killed after its receipt was written and before anything moved. */
async function switchCutAfterItsReceipt(drive: Drive, sandbox: Sandbox, catalogue: Catalogue) {
  const mod = catalogue.add("alpha");
  const v1 = catalogue.add("voyage", { type: "modpack", pack: { files: [mod], overrides: { "a.txt": "1" } } });
  const v2 = v1.project.addRelease({ version: "2.0.0", pack: { files: [mod], overrides: { "a.txt": "2" } } });
  const id = crypto.randomUUID();
  const installed = await drive.call<Outcome>("install_pack", { request: request(id, v1), progress: "p" });
  if (!("installed" in installed)) throw new Error("not installed");
  const { directory } = installed.installed;

  const receipt = join(sandbox.dataDir, "pack-installs", id, "swap.json");
  const parent = join(directory, "..");
  const moved = () => readdirSync(parent).some((name) => name.startsWith(".pack-backup-"));
  for (let step = 1; !(existsSync(receipt) && !moved()); step++) {
    expect(step).toBeLessThan(500);
    await interrupt(drive, "kill", step, () =>
      drive.call("install_pack", { request: request(id, v2, true), progress: "p" }),
    );
    if (!existsSync(receipt)) {
      await drive.restart();
      await drive.stop();
    }
    expect(moved()).toBe(false);
  }
  return { id, directory, receipt, parent };
}

test.for([
  { gone: "the instance folder", parentToo: false },
  { gone: "the folder that holds it", parentToo: true },
])(
  "a switch receipt whose instance folder is gone, with $gone removed by hand",
  async ({ parentToo }, { drive, sandbox, standIn }) => {
    const cut = await switchCutAfterItsReceipt(drive, sandbox, standIn.service(Catalogue));
    rmSync(parentToo ? cut.parent : cut.directory, { recursive: true });
    const commands = [
      ["unlink_modpack", { id: cut.id }],
      ["dismiss_pack_install", { id: cut.id }],
      ["delete_instance", { id: cut.id }],
    ] as const;

    await drive.restart();
    if (parentToo) {
      // As an unmounted drive would: the receipt waits for the folder to come back, and another start alone won't.
      for (let start = 0; start < 2; start++) {
        expect(existsSync(cut.receipt)).toBe(true);
        for (const [command, args] of commands) {
          expect(await drive.failure(command, args)).toBe(
            `The folder ${cut.parent} is missing. Reconnect its drive or create the folder again, then restart the ` +
              "launcher to finish recovering this modpack update",
          );
        }
        await drive.restart();
      }
      mkdirSync(cut.parent);
      await drive.restart();
    }
    expect(existsSync(cut.receipt)).toBe(false);
    expect((await drive.call<Instance>("unlink_modpack", { id: cut.id })).pack ?? null).toBeNull();
    for (const [command, args] of commands.slice(1)) await drive.call(command, args);
    expect(await drive.call("pending_pack_installs")).toEqual([]);
    expect(await drive.call("instances")).toEqual([]);
  },
);
