import { existsSync, readdirSync, readFileSync, realpathSync, renameSync } from "node:fs";
import { basename, dirname, join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { PackInstallOutcome } from "../../apps/desktop/ui/src/bridge/types/packs";
import { expect, interrupt, readJson, snapshot, sweep, test, traced, writeFiles, type Drive } from "../rig";
import { seededBytes, sha1 } from "../stand-in";
import { Catalogue, type Release } from "../stand-in/catalogue";

type Outcome = PackInstallOutcome;
const WORLD = { "saves/World/level.dat": seededBytes("level", 5000), "saves/World/region/r.0.0.mca": "region" };

function request(id: string, release: Release, update = false) {
  return { id, update: update ? {} : null, title: "Voyage", source: { modrinth: release.modrinth.id } };
}

function worldOf(directory: string) {
  return Object.fromEntries(Object.entries(snapshot(directory)).filter(([path]) => path.startsWith("saves/")));
}

/** The instance as the next start shows it, and whether it is whole: its files are those of its recorded version. */
async function settled(drive: Drive, id: string, versions: Map<string, string>) {
  const instances = await drive.call<Instance[]>("instances");
  const instance = instances.find((one) => one.id === id);
  const pending = await drive.call<{ id: string }[]>("pending_pack_installs");
  if (instance) {
    const files = snapshot(instance.directory);
    expect(files["config/version.txt"]).toBe(versions.get(instance.pack?.release_id ?? ""));
    expect(readdirSync(join(instance.directory, ".."))).toEqual([id]);
    expect(readFileSync(join(instance.directory, ".velmor-instance"), "utf8")).toBe(id);
  }
  return { instance, pending: pending.some((one) => one.id === id) };
}

function packWithVersions(catalogue: Catalogue) {
  const mod = catalogue.add("alpha");
  const v1 = catalogue.add("voyage", {
    type: "modpack",
    pack: { files: [mod], overrides: { "config/version.txt": "1" } },
  });
  const v2 = v1.project.addRelease({
    version: "2.0.0",
    pack: { files: [mod], overrides: { "config/version.txt": "2", "options.txt": "pack" } },
  });
  return { mod, v1, v2 };
}

test.for(["kill", "full-disk"] as const)(
  "a %s at any step of an install leaves an instance or an install to resume",
  async (mishap, { drive, standIn }) => {
    const { v1 } = packWithVersions(standIn.service(Catalogue));
    const id = crypto.randomUUID();
    const versions = new Map([[v1.modrinth.id, sha1("1")]]);
    const steps = await sweep(drive, {
      mishap,
      work: () => drive.call("install_pack", { request: request(id, v1), progress: "p" }),
      check: async () => {
        const { instance } = await settled(drive, id, versions);
        if (instance) return;
        // Cut before its request was written, an install leaves nothing; after it, an install to resume.
        const resumed = await drive.call<Outcome>("install_pack", { request: request(id, v1), progress: "p" });
        expect(resumed).toMatchObject({ installed: { id } });
      },
    });
    expect(steps).toBeGreaterThanOrEqual({ kill: 44, "full-disk": 46 }[mishap]);
  },
);

test.for(["kill", "full-disk"] as const)(
  "a %s at any step of a version switch keeps the instance whole and its world",
  async (mishap, { drive, sandbox, standIn }) => {
    const { v1, v2 } = packWithVersions(standIn.service(Catalogue));
    const id = crypto.randomUUID();
    const installed = await drive.call<Outcome>("install_pack", { request: request(id, v1), progress: "p" });
    if (!("installed" in installed)) throw new Error("not installed");
    writeFiles(installed.installed.directory, { ...WORLD, "options.txt": "fov:90" });
    const world = worldOf(installed.installed.directory);
    const versions = new Map([
      [v1.modrinth.id, sha1("1")],
      [v2.modrinth.id, sha1("2")],
    ]);

    const steps = await sweep(drive, {
      mishap,
      work: () => drive.call("install_pack", { request: request(id, v2, true), progress: "p" }),
      check: async () => {
        const { instance, pending } = await settled(drive, id, versions);
        // A receipt that the start left behind would lock the instance for good.
        expect(existsSync(join(sandbox.dataDir, "pack-installs", id, "swap.json"))).toBe(false);
        expect(instance).toBeDefined();
        expect(worldOf(instance!.directory)).toEqual(world);
        expect(snapshot(instance!.directory)["options.txt"]).toBe(sha1("fov:90"));
        if (instance!.pack?.release_id === v2.modrinth.id) return;
        if (pending) {
          const resumed = await drive.call<Outcome>("install_pack", { request: request(id, v2, true), progress: "p" });
          expect(resumed).toMatchObject({ installed: { pack: { release_id: v2.modrinth.id } } });
          expect(worldOf(instance!.directory)).toEqual(world);
        }
      },
    });
    expect(steps).toBeGreaterThanOrEqual({ kill: 65, "full-disk": 46 }[mishap]);
  },
);

test("a switch flushes the new version before its receipt, and the exchange before its record and deletion", async ({
  drive,
  standIn,
}) => {
  const { v1, v2 } = packWithVersions(standIn.service(Catalogue));
  const id = crypto.randomUUID();
  const installed = await drive.call<Outcome>("install_pack", { request: request(id, v1), progress: "p" });
  if (!("installed" in installed)) throw new Error("not installed");
  writeFiles(installed.installed.directory, WORLD);
  const directory = realpathSync(installed.installed.directory);
  const parent = dirname(directory);

  const steps = await traced(drive, () =>
    drive.call("install_pack", { request: request(id, v2, true), progress: "p" }),
  );
  const at = (found: number, what: string) => {
    expect(found, what).toBeGreaterThanOrEqual(0);
    return found;
  };
  const renamedTo = (matches: (target: string) => boolean) =>
    steps.findIndex((one) => one.step === "rename" && matches(one.paths[1] ?? ""));
  const revision = at(
    renamedTo((target) => basename(target) === ".velmor-pack-revision"),
    "the revision",
  );
  const receipt = at(
    renamedTo((target) => target.endsWith(`pack-installs/${id}/swap.json`)),
    "the receipt",
  );
  const exchange = at(
    renamedTo((target) => target === directory),
    "the exchange",
  );
  const record = at(
    steps.findIndex(
      (one, index) => index > exchange && one.step === "rename" && basename(one.paths[1] ?? "") === "instances.json",
    ),
    "the record",
  );
  const deletion = at(
    steps.findIndex(
      (one, index) => index > exchange && one.step !== "rename" && (one.paths[0] ?? "").includes("/.pack-backup-"),
    ),
    "the backup's deletion",
  );
  const flushes = (step: string, path: (one: string) => boolean) =>
    steps.flatMap((one, index) => (one.step === step && path(one.paths[0] ?? "") ? [index] : []));

  const staged = steps[revision]!.paths[1]!;
  expect(dirname(dirname(staged))).toBe(parent);
  // The whole staging tree, with the files carried by hard link or copy, is on disk before the receipt names it.
  expect(flushes("syncfs", () => true).some((index) => revision < index && index < receipt)).toBe(true);
  // Both renames are on disk before the record describes the new version and before the old one goes.
  const folderFlush = flushes("fsync", (path) => path === parent).find((index) => index > exchange);
  expect(folderFlush).toBeDefined();
  expect(folderFlush!).toBeLessThan(Math.min(record, deletion));
});

/** An instance whose switch to version 2 was cut off with its receipt, its backup and its new folder on disk. */
async function switchCutAfterItsExchange(drive: Drive, dataDir: string, catalogue: Catalogue) {
  const { v1, v2 } = packWithVersions(catalogue);
  const id = crypto.randomUUID();
  const installed = await drive.call<Outcome>("install_pack", { request: request(id, v1), progress: "p" });
  if (!("installed" in installed)) throw new Error("not installed");
  const { directory } = installed.installed;
  writeFiles(directory, WORLD);
  const versions = new Map([
    [v1.modrinth.id, sha1("1")],
    [v2.modrinth.id, sha1("2")],
  ]);

  const receipt = join(dataDir, "pack-installs", id, "swap.json");
  const backupBeside = () => readdirSync(join(directory, "..")).some((name) => name.startsWith(".pack-backup-"));
  const cut = () => existsSync(receipt) && backupBeside() && existsSync(directory);
  for (let step = 1; !cut(); step++) {
    expect(step).toBeLessThan(500);
    await interrupt(drive, "kill", step, () =>
      drive.call("install_pack", { request: request(id, v2, true), progress: "p" }),
    );
    if (!cut()) {
      await drive.restart();
      await drive.stop();
    }
  }
  return { id, v2, directory, receipt, versions, world: worldOf(directory) };
}

test.for(["kill", "full-disk"] as const)(
  "a %s at any step of the start that recovers a switch keeps the instance whole",
  async (mishap, { drive, sandbox, standIn }) => {
    const cut = await switchCutAfterItsExchange(drive, sandbox.dataDir, standIn.service(Catalogue));
    const steps = await sweep(drive, {
      mishap,
      check: async () => {
        const { instance } = await settled(drive, cut.id, cut.versions);
        expect(instance?.pack?.release_id).toBe(cut.v2.modrinth.id);
        expect(worldOf(instance!.directory)).toEqual(cut.world);
        expect(existsSync(cut.receipt)).toBe(false);
      },
    });
    expect(steps).toBeGreaterThanOrEqual({ kill: 24, "full-disk": 1 }[mishap]);
  },
);

test("the start that finishes a switch flushes its exchange before the record and the deletion rely on it", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const cut = await switchCutAfterItsExchange(drive, sandbox.dataDir, standIn.service(Catalogue));
  const parent = dirname(realpathSync(cut.directory));
  const steps = await traced(drive);
  const record = steps.findIndex((one) => one.step === "rename" && basename(one.paths[1] ?? "") === "instances.json");
  const deletion = steps.findIndex((one) => one.step !== "rename" && (one.paths[0] ?? "").includes("/.pack-backup-"));
  expect(record).toBeGreaterThanOrEqual(0);
  expect(deletion).toBeGreaterThan(record);
  const flush = steps.findIndex((one) => one.step === "fsync" && one.paths[0] === parent);
  expect(flush).toBeGreaterThanOrEqual(0);
  expect(flush).toBeLessThan(record);
});

test.for(["kill", "full-disk"] as const)(
  "a %s at any step of the start that commits a new pack instance leaves it whole",
  async (mishap, { drive, sandbox, standIn }) => {
    const { v1 } = packWithVersions(standIn.service(Catalogue));
    const id = crypto.randomUUID();
    const versions = new Map([[v1.modrinth.id, sha1("1")]]);
    const moved = join(sandbox.dataDir, "games", id);
    const profile = join(sandbox.dataDir, "pack-installs", id, "profile.json");

    // Cut the install short once its folder is in place and before the journal is gone.
    for (let step = 1; !(existsSync(moved) && existsSync(profile)); step++) {
      expect(step).toBeLessThan(500);
      await interrupt(drive, "kill", step, () =>
        drive.call("install_pack", { request: request(id, v1), progress: "p" }),
      );
      if (!(existsSync(moved) && existsSync(profile))) {
        await drive.restart();
        await drive.stop();
      }
    }

    const steps = await sweep(drive, {
      mishap,
      check: async () => {
        const { instance, pending } = await settled(drive, id, versions);
        expect(instance?.directory).toBe(moved);
        expect(pending).toBe(false);
      },
    });
    expect(steps).toBeGreaterThanOrEqual({ kill: 9, "full-disk": 1 }[mishap]);
  },
);

/** What the launcher itself writes into an instance's folder: its marks, records and manifest. */
const OWN_FILES = [
  ".velmor-instance",
  ".velmor-content.json",
  ".velmor-pack-base.json",
  ".velmor-pack-files.json",
  ".velmor-pack-revision",
  ".velmor-pack-unstored",
];
const withoutOwnFiles = (files: Record<string, string>) =>
  Object.fromEntries(Object.entries(files).filter(([name]) => !OWN_FILES.includes(name)));

/** The files of the folder are, byte for byte, those that the pack's first version put there, and no others. */
const packed = (files: Record<string, string>, mod: Release) =>
  expect(withoutOwnFiles(files)).toEqual({
    "config/version.txt": sha1("1"),
    [`mods/${mod.modrinth.fileName}`]: sha1(mod.modrinth.bytes),
  });

/**
 * With the least number of steps of each, the least number of kills that leave the mark of an unstored instance, and
 * the number of those that leave a folder no record names once the library is back: every kill from the move into
 * place to the record's, as a start keeps a marked folder too, and for an install with a journal, as the start without
 * the library stores the instance in a new one that the player then replaces.
 */
const NEW_INSTANCE_COMMANDS = [
  {
    command: "install_modrinth_pack",
    work: (drive: Drive, v1: Release) =>
      drive.call("install_modrinth_pack", { version: v1.modrinth.id, optional: true }),
    least: { steps: 27, marked: 4 },
    unnamed: 5,
    whole: packed,
  },
  {
    command: "install_pack",
    work: (drive: Drive, v1: Release) =>
      drive.call("install_pack", { request: request(crypto.randomUUID(), v1), progress: "p" }),
    least: { steps: 44, marked: 7 },
    unnamed: 5,
    whole: packed,
  },
  {
    command: "create_instance",
    work: (drive: Drive) => drive.call("create_instance", { name: "New", gameVersion: "1.21.1" }),
    least: { steps: 10, marked: 3 },
    unnamed: 5,
    // Nothing but the launcher's own files, its owner's mark among them.
    whole: (files: Record<string, string>, _mod: Release) => {
      expect(Object.keys(files)).toContain(".velmor-instance");
      expect(withoutOwnFiles(files)).toEqual({});
    },
  },
] as const;

test.for(NEW_INSTANCE_COMMANDS)(
  "a kill at any step of $command, then starts with the library moved aside and put back, keeps every folder it names",
  async ({ work, least, unnamed, whole }, { drive, sandbox, standIn }) => {
    const { mod, v1 } = packWithVersions(standIn.service(Catalogue));
    const existing = await drive.call<Instance>("create_instance", { name: "Existing", gameVersion: "1.21.1" });
    const library = join(sandbox.dataDir, "instances.json");
    const aside = `${library}.aside`;
    const games = join(sandbox.dataDir, "games");
    const marked = () =>
      readdirSync(games).filter((name) => existsSync(join(games, name, ".velmor-pack-unstored"))).length;
    const stored = () => readJson<{ instances: Instance[] }>(library).instances.map(({ id }) => id);
    const seen = { marked: 0, storedMarked: 0, unnamed: 0 };

    const steps = await sweep(drive, {
      work: () => work(drive, v1),
      check: async () => {
        const named = stored();
        const left = readdirSync(games).filter((name) => !name.startsWith("."));
        if (marked() > 0) seen.marked++;
        if (named.some((id) => existsSync(join(games, id, ".velmor-pack-unstored")))) seen.storedMarked++;
        renameSync(library, aside);
        await drive.start();
        await drive.stop();
        renameSync(aside, library);

        const instances = await drive.call<Instance[]>("instances");
        expect(instances.map(({ id }) => id)).toEqual(named);
        expect(instances[0]).toEqual(existing);
        for (const { id, directory } of instances) {
          expect(existsSync(directory), directory).toBe(true);
          expect(readFileSync(join(directory, ".velmor-instance"), "utf8")).toBe(id);
          if (id !== existing.id) whole(snapshot(directory), mod);
        }
        // A folder that no record names, and that may be an instance's, is kept whole, and the start says so.
        for (const name of left.filter((one) => !named.includes(one) && existsSync(join(games, one)))) {
          seen.unnamed++;
          whole(snapshot(join(games, name)), mod);
          expect(drive.stderr).toContain(`No instance names ${join(games, name)}, which is kept as it is`);
        }
      },
    });
    expect(steps).toBeGreaterThanOrEqual(least.steps);
    expect(seen.marked).toBeGreaterThanOrEqual(least.marked);
    // A folder that the library names never carries the mark, which would let a start without the library delete it.
    expect(seen.storedMarked).toBe(0);
    expect(seen.unnamed).toBe(unnamed);
  },
);

test.for(NEW_INSTANCE_COMMANDS)(
  "$command takes the mark of an unstored instance away, and flushes its folder, before the library names it",
  async ({ work }, { drive, standIn }) => {
    const { v1 } = packWithVersions(standIn.service(Catalogue));
    const steps = await traced(drive, () => work(drive, v1));
    const named = steps.findIndex(
      ({ step, paths }) => step === "rename" && basename(paths[1] ?? "") === "instances.json",
    );
    const unmarked = steps.findIndex(
      ({ step, paths }) => step === "unlink" && basename(paths[0] ?? "") === ".velmor-pack-unstored",
    );
    expect(named).toBeGreaterThanOrEqual(0);
    expect(unmarked).toBeGreaterThanOrEqual(0);
    const folder = dirname(steps[unmarked]!.paths[0]!);
    const flushed = steps.findIndex(
      ({ step, paths }, index) => index > unmarked && step === "fsync" && paths[0] === folder,
    );
    expect(flushed).toBeGreaterThan(unmarked);
    expect(flushed).toBeLessThan(named);
  },
);
