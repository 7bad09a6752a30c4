import { chmodSync, existsSync, linkSync, mkdirSync, readdirSync, readlinkSync, rmSync, truncateSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { CleanupResult, StorageReport } from "../../apps/desktop/ui/src/bridge/types/launcher";
import { createInstance, expect, playerTest, readJson, signIn, test, waitFor, writeFiles, type Drive } from "../rig";
import { placeContent, SHARED_STORE, storeObject, storeObjectPath } from "../rig/content";
import { seededBytes, zip } from "../stand-in";

function linkInto(drive: Drive, { directory }: Instance, name: string, file: string): void {
  mkdirSync(join(directory, "mods"), { recursive: true });
  linkSync(storeObjectPath(drive, name), join(directory, "mods", file));
}

/** A resource pack that the instance holds as a copy of its own, as an install does across file systems. */
function copyInto(drive: Drive, instance: Instance, project: string): string {
  const bytes = seededBytes(project, 3000);
  placeContent(instance, { project, bytes, path: `resourcepacks/${project}.zip` });
  return storeObject(drive, bytes);
}

async function retainFor(drive: Drive, days: number | null): Promise<void> {
  const settings = await drive.call<object>("launcher_settings");
  await drive.call("save_launcher_settings", { settings: { ...settings, cacheRetentionDays: days } });
}

/** Until no pass of the clean-up holds the storage. */
const storageIsFree = (drive: Drive) =>
  waitFor(() => drive.call<StorageReport>("storage_usage").catch(() => undefined));

/** Whether the process has the file open. Its other descriptors come and go meanwhile. */
function holdsOpen(pid: number, path: string): boolean {
  const fds = `/proc/${pid}/fd`;
  return readdirSync(fds).some((fd) => {
    try {
      return readlinkSync(join(fds, fd)) === path;
    } catch {
      return false;
    }
  });
}

const usage = (drive: Drive) => drive.call<StorageReport>("storage_usage");

test("a mod linked into two instances counts once, and the last report is offered again", async ({ drive }) => {
  expect(await drive.call("cached_storage_usage")).toBeNull();
  const [first, second] = [await createInstance(drive, "First"), await createInstance(drive, "Second")];
  const mod = storeObject(drive, seededBytes("mod", 10_000), false);
  linkInto(drive, first, mod, "mod.jar");
  linkInto(drive, second, mod, "mod.jar");

  const report = await usage(drive);
  expect(report).toMatchObject({ root: drive.sandbox.dataDir, sharedSavingsBytes: 20_000, cleanupPaused: false });
  expect(report.categories["Shared downloads"]).toBe(10_000);
  // Each file is in one category, once.
  expect(Object.values(report.categories).reduce((sum, bytes) => sum + bytes)).toBe(report.totalBytes);
  for (const { id } of [first, second]) {
    expect(report.instances.find((usage) => usage.id === id)).toMatchObject({ sharedBytes: 10_000 });
  }
  expect(await drive.call("cached_storage_usage")).toEqual(report);
});

test("a clean-up removes unused objects and keeps those still in use", async ({ drive }) => {
  const instance = await createInstance(drive);
  const object = (seed: string, fetchable = true) => storeObject(drive, seededBytes(seed, 2000), fetchable);
  const [unused, linked, undoable, sourceless, relinked] = [
    object("unused"),
    object("linked"),
    object("undoable"),
    object("sourceless", false),
    object("relinked"),
  ];
  const copied = copyInto(drive, instance, "copied");
  const pack = storeObject(
    drive,
    zip({
      "modrinth.index.json": JSON.stringify({
        formatVersion: 1,
        game: "minecraft",
        name: "Pack",
        files: [],
        dependencies: { minecraft: "1.21.1" },
      }),
    }),
    false,
  );
  linkInto(drive, instance, linked, "linked.jar");
  const receipt = { expire_with_toast: true, filenames: [], records: [{ sha512: undoable.toUpperCase() }] };
  writeFiles(instance.directory, { [`mods/.removed/${crypto.randomUUID()}.json`]: JSON.stringify(receipt) });
  // Where an object belongs, but no file: it is no object, and no obstacle.
  const pipe = object("pipe");
  rmSync(storeObjectPath(drive, pipe));
  await drive.sandbox.run("mkfifo", [storeObjectPath(drive, pipe)]);

  const { mods, archives } = await usage(drive);
  expect(mods.candidates.toSorted()).toEqual([unused, relinked].toSorted());
  expect(mods.bytes).toBe(4000);
  expect(archives.candidates).toEqual([pack]);

  // Installed again after the player saw the list.
  linkInto(drive, instance, relinked, "relinked.jar");
  const everything = [unused, linked, copied, undoable, sourceless, relinked, pack];
  const clean = (kind: string) => drive.call<CleanupResult>("cleanup_storage", { kind, candidates: everything });
  expect(await clean("mods")).toEqual({ removedBytes: 2000, removedFiles: 1 });
  expect(everything.filter((name) => existsSync(storeObjectPath(drive, name)))).toEqual(everything.slice(1));
  expect(await clean("archives")).toMatchObject({ removedFiles: 1 });
  expect(existsSync(storeObjectPath(drive, pack))).toBe(false);

  expect(await drive.failure("cleanup_storage", { kind: "Mods", candidates: [] })).toBe(
    "invalid args `kind` for command `cleanup_storage`: unknown variant `Mods`, expected `archives` or `mods`",
  );
  await drive.call("open_storage_folder");
});

test("a launch interrupts a refresh, and starts once the storage is free", async ({ drive, standIn }) => {
  await signIn(drive, standIn);
  const { id } = await createInstance(drive);
  // Hashing a large sparse object takes seconds, and costs no disk.
  const big = "ab".repeat(64);
  const path = storeObjectPath(drive, big);
  writeFiles(drive.sandbox.dataDir, {
    [`${SHARED_STORE}/ab/${big}`]: "",
    [`cache/content/mod-sources/ab/${big}`]: JSON.stringify({ Modrinth: { project: "P", version: "V" } }),
  });
  truncateSync(path, 8 * 2 ** 30);

  const refresh = drive.failure("storage_usage");
  await waitFor(() => holdsOpen(drive.pid, path));
  await drive.call("prepare", { id, launch: true });
  expect(await refresh).toBe("Storage refresh deferred while Minecraft starts.");
  await drive.call("stop", { id });
});

test("with a retention of 0 days, deleting an instance frees its objects at once", async ({ drive }) => {
  const [instance, keeper] = [await createInstance(drive, "Gone"), await createInstance(drive, "Keeper")];
  const mod = copyInto(drive, instance, "mod");
  const kept = [copyInto(drive, keeper, "copied"), storeObject(drive, seededBytes("sourceless", 100), false)];
  const [linked, undoable] = [
    storeObject(drive, seededBytes("linked", 100)),
    storeObject(drive, seededBytes("undo", 100)),
  ];
  linkInto(drive, keeper, linked, "linked.jar");
  const receipt = { expire_with_toast: true, filenames: [], records: [{ sha512: undoable }] };
  writeFiles(keeper.directory, { [`mods/.removed/${crypto.randomUUID()}.json`]: JSON.stringify(receipt) });
  kept.push(linked, undoable);
  await retainFor(drive, 0);
  await storageIsFree(drive);
  expect(existsSync(storeObjectPath(drive, mod))).toBe(true);

  await drive.call("delete_instance", { id: instance.id });
  await drive.waitForEvent("download-cache-cleaned");
  expect(existsSync(storeObjectPath(drive, mod))).toBe(false);
  expect(kept.filter((name) => existsSync(storeObjectPath(drive, name)))).toEqual(kept);
  expect(drive.events("download-cache-cleaned")).toEqual([null]);
});

test("a pending pack install and a running game hold the automatic clean-up back", async ({ drive, standIn }) => {
  await signIn(drive, standIn);
  const instances = [
    await createInstance(drive, "A"),
    await createInstance(drive, "B"),
    await createInstance(drive, "C"),
  ];
  const objects = instances.map((instance) => copyInto(drive, instance, instance.name.toLowerCase()));
  const [a, b, c] = instances;
  await retainFor(drive, 0);
  const remaining = () => objects.filter((name) => existsSync(storeObjectPath(drive, name))).length;

  const pending = join(drive.sandbox.dataDir, "pack-installs", crypto.randomUUID());
  writeFiles(pending, { "request.json": "{}" });
  await drive.call("delete_instance", { id: a!.id });
  await storageIsFree(drive);
  expect(remaining()).toBe(3);

  // The game starts before the pending install goes, as the first timed pass may come at any moment in between.
  await drive.call("prepare", { id: c!.id, launch: true });
  rmSync(pending, { recursive: true });
  await drive.call("delete_instance", { id: b!.id });
  await storageIsFree(drive);
  expect(remaining()).toBe(3);
  expect(await drive.failure("cleanup_storage", { kind: "mods", candidates: objects })).toBe(
    "Close Minecraft before cleaning cached files",
  );

  await drive.call("stop", { id: c!.id });
  await drive.poll<{ phase: string }>(
    "status",
    { id: c!.id },
    ({ phase }) => phase !== "running" && phase !== "stopping",
  );
  await drive.call("delete_instance", { id: c!.id });
  await drive.waitForEvent("download-cache-cleaned");
  expect(remaining()).toBe(0);
  // Had either held-back pass removed something, it would have told the page too.
  expect(drive.events("download-cache-cleaned")).toHaveLength(1);
});

test("a folder in games that no instance names is kept by the start, shown with its size, and once in the trash its objects can be cleaned", async ({
  drive,
  sandbox,
}) => {
  const [lost, kept] = [await createInstance(drive, "Lost"), await createInstance(drive, "Kept")];
  const object = copyInto(drive, lost, "pack");
  const games = join(sandbox.dataDir, "games");
  const unstored = crypto.randomUUID();
  writeFiles(join(games, unstored), {
    ".velmor-instance": unstored,
    ".velmor-pack-unstored": unstored,
    "a.txt": "12345",
  });
  // Neither is an instance's folder by its name.
  mkdirSync(join(games, "Notes"));
  writeFiles(games, { [crypto.randomUUID()]: "a file" });
  await drive.stop();
  const library = join(sandbox.dataDir, "instances.json");
  const stored = readJson<{ schema: number; instances: Instance[] }>(library);
  writeFiles(sandbox.dataDir, {
    "instances.json": JSON.stringify({ ...stored, instances: stored.instances.filter(({ id }) => id !== lost.id) }),
  });

  const first = await usage(drive);
  expect(drive.stderr).toContain(`No instance names ${lost.directory}, which is kept as it is`);
  expect(first.leftovers).toEqual(
    [
      { path: lost.directory, kind: "unnamed", bytes: expect.any(Number) },
      { path: join(games, unstored), kind: "unstored", bytes: 5 + 2 * 36 },
    ].toSorted((a, b) => (a.path < b.path ? -1 : 1)),
  );
  expect(first.leftovers.find(({ path }) => path === lost.directory)!.bytes).toBeGreaterThan(3000);
  expect(first.instances.map(({ id }) => id)).toEqual([kept.id]);
  // Its manifest still keeps the object in use.
  expect(first.mods.candidates).not.toContain(object);

  expect(await drive.failure("trash_storage_leftover", { path: kept.directory })).toBe(
    `${kept.directory} is no longer a folder that no instance names. Refresh the storage report`,
  );
  // Where there is no trash, the folder stays, and the player is told how to be rid of it.
  writeFiles(sandbox.home, { ".local/share/Trash": "a file in the way" });
  expect(await drive.failure("trash_storage_leftover", { path: lost.directory })).toMatch(
    `Could not move ${lost.directory} to Trash. Open the folder that holds it and delete it yourself: `,
  );
  expect(existsSync(join(lost.directory, "resourcepacks/pack.zip"))).toBe(true);
  rmSync(join(sandbox.home, ".local/share/Trash"));
  await drive.call("trash_storage_leftover", { path: lost.directory });
  expect(existsSync(lost.directory)).toBe(false);
  expect(existsSync(join(sandbox.trash, lost.id, "resourcepacks/pack.zip"))).toBe(true);

  const second = await usage(drive);
  expect(second.leftovers.map(({ path }) => path)).toEqual([join(games, unstored)]);
  expect(second.mods.candidates).toContain(object);
  expect(await drive.call<CleanupResult>("cleanup_storage", { kind: "mods", candidates: [object] })).toMatchObject({
    removedFiles: 1,
  });
});

playerTest(
  "a folder that cannot be read is named, the rest is measured, and nothing is cleaned meanwhile",
  async ({ drive, sandbox }) => {
    const instance = await createInstance(drive, "Server");
    const unused = storeObject(drive, seededBytes("unused", 2000));
    const world = join(instance.directory, "saves/Root's world");
    writeFiles(world, { "level.dat": "root's" });
    await drive.stop();
    chmodSync(world, 0o700);
    sandbox.keepForRoot(world);

    const report = await usage(drive);
    expect(report.unreadable).toEqual([world]);
    expect(report.instances).toMatchObject([{ id: instance.id }]);
    expect(report.categories["Shared downloads"]).toBeGreaterThanOrEqual(2000);
    expect(report.mods.candidates).toEqual([]);
    expect(await drive.failure("cleanup_storage", { kind: "mods", candidates: [unused] })).toBe(
      `Nothing was cleaned, as ${world} could not be read and may hold what keeps a cached file in use. Make it readable, or move it out of the data folder, then try again`,
    );
    expect(existsSync(storeObjectPath(drive, unused))).toBe(true);

    // Readable once more, it is measured, and the object is offered again.
    chmodSync(world, 0o755);
    const again = await usage(drive);
    expect(again.unreadable).toEqual([]);
    expect(again.mods.candidates).toEqual([unused]);
  },
);
