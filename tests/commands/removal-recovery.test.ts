import { existsSync, readdirSync, readFileSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";

import type {
  ContentFile,
  ContentListing,
  ContentRemoval,
  ModUpdateCheck,
} from "../../apps/desktop/ui/src/bridge/types/content";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import {
  createInstance,
  expect,
  leftovers,
  readJson,
  snapshot,
  sweep,
  test,
  traced,
  writeFiles,
  type Drive,
} from "../rig";
import { instanceWithChain, MANIFEST, modJar, placeContent, WHOLE_CHAIN } from "../rig/content";
import type { Mishap } from "../kill-sweep/sweep";
import { sha1, sha512, zip } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";

const CHAIN = { kind: "mod", ...WHOLE_CHAIN };

/** What a start made of the instance: the listing, the mods folder byte for byte, and the manifest's records. */
async function settled(drive: Drive, { id, directory }: Instance) {
  const listed = await drive.call<ContentFile[]>("mods", { id });
  const records = readJson<{ path: string; sha512: string }[]>(join(directory, MANIFEST));
  return {
    listed: listed.map(({ filename }) => filename).sort(),
    mods: snapshot(join(directory, "mods")),
    manifest: records.map(({ path, sha512 }) => `${path} ${sha512}`).sort(),
  };
}
type State = Awaited<ReturnType<typeof settled>>;

/** The state with only the mods of these names, as a removal leaves it once its batch is finished. */
function keeping(state: State, names: string[]): State {
  return {
    listed: state.listed.filter((name) => names.includes(name)),
    mods: Object.fromEntries(Object.entries(state.mods).filter(([name]) => names.includes(name))),
    manifest: state.manifest.filter((record) => names.some((name) => record.startsWith(`mods/${name} `))),
  };
}

async function chainAndItsStates(drive: Drive) {
  const instance = await instanceWithChain(drive);
  expect(instance.directory.startsWith(drive.sandbox.dataDir)).toBe(true);
  const whole = await settled(drive, instance);
  return { instance, whole, removed: keeping(whole, ["other.jar"]) };
}

/** Each mishap, and the number of steps that the work takes once the start's background pass is over. */
const removalMishaps: [Mishap, number][] = [
  ["kill", 16],
  ["full-disk", 31],
];
// The pass has the digests of the files that an undo brings back on record already, so the undo saves none.
const undoMishaps: [Mishap, number][] = [
  ["kill", 16],
  ["full-disk", 30],
];

test.for(removalMishaps)(
  "a removal with dependents cut short by a %s at any step is put back or done whole by the next start",
  async ([mishap, least], { drive }) => {
    const { instance, whole, removed } = await chainAndItsStates(drive);
    const steps = await sweep(drive, {
      mishap,
      work: () => drive.call("remove_content", { id: instance.id, ...CHAIN }),
      check: async ({ struck }) => {
        expect(await settled(drive, instance)).toEqual(struck ? expect.toBeOneOf([whole, removed]) : removed);
      },
    });
    expect(steps).toBeGreaterThanOrEqual(least);
  },
);

test.for(undoMishaps)(
  "an undo cut short by a %s at any step is completed or left whole for the next start",
  async ([mishap, least], { drive }) => {
    const { instance, whole, removed } = await chainAndItsStates(drive);
    const { id } = instance;
    let batch = "";
    const steps = await sweep(drive, {
      mishap,
      arrange: async () => ({ batch } = await drive.call<ContentRemoval>("remove_content", { id, ...CHAIN })),
      work: () => drive.call("undo_content_removal", { id, kind: "mod", batch }),
      check: async ({ struck }) => {
        expect(await settled(drive, instance)).toEqual(struck ? expect.toBeOneOf([whole, removed]) : whole);
      },
    });
    expect(steps).toBeGreaterThanOrEqual(least);
  },
);

test.for([
  ["a removal", "removal", 19],
  ["an undo of its held batch", "undo", 17],
] as const)(
  "%s of a managed mod that the player edited, cut short by a kill at any step, keeps its record on its file",
  async ([, work, least], { drive }) => {
    const instance = await instanceWithChain(drive);
    const { id, directory } = instance;
    await drive.call<Instance>("save_instance", {
      instance: { ...instance, loader: { kind: "fabric", version: "0.16.10" } },
    });
    // The base's record stays as the catalogue's file was: the edit is what the launch check refuses.
    writeFiles(directory, { "mods/Base.jar": modJar("base-edited-by-hand") });
    const whole = await settled(drive, instance);
    // The finish deletes the others, which can be had again, and holds the edited base back.
    const removed = keeping(whole, ["other.jar"]);
    const back = work === "undo" ? keeping(whole, ["Base.jar", "other.jar"]) : whole;
    let batch = "";
    const removal = async () => ({ batch } = await drive.call<ContentRemoval>("remove_content", { id, ...CHAIN }));
    const steps = await sweep(drive, {
      arrange:
        work === "undo"
          ? async () => {
              await removal();
              await drive.call("finish_mod_removal", { id, batch });
            }
          : undefined,
      work: () => (work === "undo" ? drive.call("undo_content_removal", { id, kind: "mod", batch }) : removal()),
      check: async ({ struck }) => {
        const { mods, ...rest } = await settled(drive, instance);
        const now = { ...rest, mods: withoutRemoved(mods) };
        expect(now).toEqual(struck ? expect.toBeOneOf([back, removed]) : work === "undo" ? back : removed);
        if (now.listed.includes("Base.jar")) {
          expect(await drive.failure("prepare", { id, launch: false })).toContain(
            '"mods/Base.jar" was modified; remove and reinstall this mod',
          );
          expect(Object.keys(mods).filter((name) => name.startsWith(".removed/"))).toEqual([]);
        } else {
          expect(await drive.call("held_back_removals")).toEqual([
            expect.objectContaining({ id, kind: "mod", filenames: ["Base.jar"] }),
          ]);
        }
      },
    });
    expect(steps).toBeGreaterThanOrEqual(least);
  },
);

/** The index of the first step that `matches`, which must be there. */
function indexOf(steps: { step: string; paths: string[] }[], step: string, ...ends: (string | RegExp)[]): number {
  const found = steps.findIndex(
    (one) =>
      one.step === step &&
      ends.every((end, position) => {
        const path = one.paths[position] ?? "";
        return typeof end === "string" ? path.endsWith(end) : end.test(path);
      }),
  );
  expect(found, `${step} ${ends.join(" ")} in ${JSON.stringify(steps)}`).toBeGreaterThanOrEqual(0);
  return found;
}

test("a removal's receipt reaches the disk before a file moves, and an undo's leaves it after they are back", async ({
  drive,
}) => {
  const { id } = await instanceWithChain(drive);
  let batch = "";
  const removing = await traced(
    drive,
    async () => ({ batch } = await drive.call<ContentRemoval>("remove_content", { id, ...CHAIN })),
  );
  const moved = (name: string) => indexOf(removing, "rename", `/mods/${name}`, `/mods/.removed/${batch}-${name}`);
  const written = indexOf(
    removing,
    "rename",
    /\/mods\/\.removed\/\.velmor-\w{6}\.tmp$/,
    `/.removed/${batch}.removing.json`,
  );
  const flushed = indexOf(removing.slice(written), "fsync", "/mods/.removed") + written;
  expect(flushed).toBeLessThan(moved("Base.jar"));
  const lastMove = moved("library.jar");
  const settledAt = indexOf(removing, "rename", `/.removed/${batch}.removing.json`, `/.removed/${batch}.json`);
  for (const folder of ["/mods", "/mods/.removed"]) {
    expect(indexOf(removing.slice(lastMove), "fsync", folder) + lastMove).toBeLessThan(settledAt);
  }

  const undoing = await traced(drive, () => drive.call("undo_content_removal", { id, kind: "mod", batch }));
  const renamed = indexOf(undoing, "rename", `/.removed/${batch}.json`, `/.removed/${batch}.restoring.json`);
  const returned = indexOf(undoing, "rename", `/mods/.removed/${batch}-library.jar`, "/mods/library.jar");
  expect(renamed).toBeLessThan(indexOf(undoing, "rename", `/mods/.removed/${batch}-Base.jar`, "/mods/Base.jar"));
  const forgotten = indexOf(undoing, "unlink", `/.removed/${batch}.restoring.json`);
  for (const folder of ["/mods", "/mods/.removed"]) {
    expect(indexOf(undoing.slice(returned), "fsync", folder) + returned).toBeLessThan(forgotten);
  }
});

const NEWCOMER = { "mods/addon.jar": "a newcomer" };

/**
 * The state with the newcomer in the add-on's place, and the batch that holds the add-on back. The add-on's record is
 * the held receipt's alone: the manifest has none for the newcomer.
 */
function withNewcomer(state: State, { id }: Instance, batch: string) {
  const held = { id, kind: "mod", batch, filenames: ["addon.jar"], finishable: true, taken: ["addon.jar"] };
  const mods = { ...state.mods, "addon.jar": sha1(Buffer.from(NEWCOMER["mods/addon.jar"])) };
  const manifest = state.manifest.filter((record) => !record.startsWith("mods/addon.jar "));
  return { held, state: { ...state, listed: [...new Set([...state.listed, "addon.jar"])].sort(), mods, manifest } };
}

function withoutRemoved(mods: Record<string, string>): Record<string, string> {
  return Object.fromEntries(Object.entries(mods).filter(([name]) => !name.startsWith(".removed/")));
}

/** What an undo leaves when it is killed after putting back its first file, with a newcomer in the add-on's place. */
async function undoCutShortUnderNewcomer(drive: Drive, { id, directory }: Instance): Promise<string> {
  const folder = join(directory, "mods/.removed");
  const { batch } = await drive.call<ContentRemoval>("remove_content", { id, ...CHAIN });
  await drive.stop();
  renameSync(join(folder, `${batch}.json`), join(folder, `${batch}.restoring.json`));
  renameSync(join(folder, `${batch}-Base.jar`), join(directory, "mods/Base.jar"));
  writeFiles(directory, NEWCOMER);
  return batch;
}

/** What the player is told of the held add-on, and what lies on the disk, at each start until they act. */
async function expectHeld(drive: Drive, instance: Instance, batch: string, whole: State): Promise<void> {
  const expected = withNewcomer(whole, instance, batch);
  expect(await drive.call("held_back_removals")).toEqual([expected.held]);
  expect(readdirSync(join(instance.directory, "mods/.removed")).sort()).toEqual([
    `${batch}-addon.jar`,
    `${batch}.held.json`,
  ]);
  const { mods, ...rest } = await settled(drive, instance);
  expect({ ...rest, mods: withoutRemoved(mods) }).toEqual(expected.state);
}

test.for(["undone once the newcomer is gone", "kept removed"])(
  "a start puts back what it can of an undo cut short, and keeps the add-on whose place a newcomer took removed, through later starts until it is %s",
  async (end, { drive }) => {
    const { instance, whole } = await chainAndItsStates(drive);
    const { id, directory } = instance;
    const folder = join(directory, "mods/.removed");
    const batch = await undoCutShortUnderNewcomer(drive, instance);

    await expectHeld(drive, instance, batch, whole);
    // The player did not act: the next start tells them again, and finishes nothing.
    await drive.restart();
    await expectHeld(drive, instance, batch, whole);

    if (end === "undone once the newcomer is gone") {
      expect(await drive.failure("undo_content_removal", { id, kind: "mod", batch })).toContain(
        `Something named ${join(directory, "mods/addon.jar")} is in the way. Move or rename it, then try again`,
      );
      rmSync(join(directory, "mods/addon.jar"));
      expect(await drive.call("undo_content_removal", { id, kind: "mod", batch })).toEqual(["addon.jar"]);
      expect(await settled(drive, instance)).toEqual(whole);
    } else {
      await drive.call("finish_mod_removal", { id, batch });
      expect(readdirSync(folder)).toEqual([]);
      expect(await settled(drive, instance)).toEqual(withNewcomer(whole, instance, batch).state);
    }
    expect(await drive.call("held_back_removals")).toEqual([]);
    await drive.restart();
    expect(await drive.call("held_back_removals")).toEqual([]);
    expect(await leftovers(drive)).toEqual([]);
  },
);

test("a resource pack that a start held back is told of at every start, and waits until it is undone", async ({
  drive,
}) => {
  const instance = await createInstance(drive);
  const { id, directory } = instance;
  const folder = join(directory, "resourcepacks/.removed");
  const pack = zip({ "pack.mcmeta": JSON.stringify({ pack: { pack_format: 34, description: "Leaves" } }) });
  placeContent(instance, { project: "leaves", path: "resourcepacks/leaves.zip", bytes: pack });
  const kind = "resourcepack";
  const removal = { id, kind, filename: "leaves.zip", includeDependents: false, expectedDependents: [] };
  const { batch } = await drive.call<ContentRemoval>("remove_content", { ...removal, cleanupDependencies: [] });
  await drive.stop();
  renameSync(join(folder, `${batch}.json`), join(folder, `${batch}.restoring.json`));
  writeFiles(directory, { "resourcepacks/leaves.zip": "a newcomer" });

  const held = { id, kind, batch, filenames: ["leaves.zip"], finishable: false, taken: ["leaves.zip"] };
  for (let start = 0; start < 3; start++) {
    await drive.restart();
    expect(await drive.call("held_back_removals")).toEqual([held]);
    expect(readdirSync(folder).sort()).toEqual([`${batch}-leaves.zip`, `${batch}.held.json`]);
  }
  rmSync(join(directory, "resourcepacks/leaves.zip"));
  expect(await drive.call("undo_content_removal", { id, kind, batch })).toEqual(["leaves.zip"]);
  expect(readdirSync(folder)).toEqual([]);
  expect(sha1(readFileSync(join(directory, "resourcepacks/leaves.zip")))).toBe(sha1(pack));
  await drive.restart();
  expect(await drive.call("held_back_removals")).toEqual([]);
  expect(await leftovers(drive)).toEqual([]);
});

test("an undo cut short by a kill at any step, and a newcomer in the add-on's place, keep only the add-on removed", async ({
  drive,
}) => {
  const { instance, whole, removed } = await chainAndItsStates(drive);
  const { id, directory } = instance;
  const folder = join(directory, "mods/.removed");
  let batch = "";
  let heldRounds = 0;
  const steps = await sweep(drive, {
    arrange: async () => ({ batch } = await drive.call<ContentRemoval>("remove_content", { id, ...CHAIN })),
    work: () => drive.call("undo_content_removal", { id, kind: "mod", batch }),
    check: async () => {
      const wasBack = existsSync(join(directory, "mods/addon.jar"));
      if (!wasBack) writeFiles(directory, NEWCOMER);
      const { mods, ...rest } = await settled(drive, instance);
      const now = { ...rest, mods: withoutRemoved(mods) };
      const held = await drive.call<unknown[]>("held_back_removals");
      const expected = withNewcomer(whole, instance, batch);
      if (wasBack) {
        expect(now).toEqual(whole);
      } else if (held.length > 0) {
        // The undo had begun: everything else is back.
        heldRounds++;
        expect(held).toEqual([expected.held]);
        expect(now).toEqual(expected.state);
        expect(readdirSync(folder).sort()).toEqual([`${batch}-addon.jar`, `${batch}.held.json`]);
      } else {
        // The undo had not begun, and the start finished the removal.
        expect(now.mods).toEqual(withNewcomer(removed, instance, batch).state.mods);
      }
    },
  });
  expect(steps).toBeGreaterThanOrEqual(16);
  // Once the receipt has its new name and until the add-on is back: kills before the flush that follows, before the
  // base's return and before the add-on's.
  expect(heldRounds).toBe(3);
});

test("a start that puts back an undo cut short under a newcomer, killed at any step, leaves the add-on held for the next", async ({
  drive,
}) => {
  const { instance, whole } = await chainAndItsStates(drive);
  const batch = await undoCutShortUnderNewcomer(drive, instance);
  let rounds = 0;
  const steps = await sweep(drive, {
    check: async () => {
      rounds++;
      await expectHeld(drive, instance, batch, whole);
      // And the start after that one too.
      await drive.restart();
      await expectHeld(drive, instance, batch, whole);
    },
  });
  // The library's return, the smaller receipt's writing, and the flushes before and after the rename that holds the
  // add-on.
  expect(steps).toBeGreaterThanOrEqual(8);
  expect(rounds).toBe(steps + 1);
});

test.for([
  ["an undo", "undo", 17],
  ["a finish", "finish", 9],
] as const)(
  "%s of a held add-on cut short by a kill at any step leaves it held or done",
  async ([, choice, least], { drive }) => {
    const { instance, whole } = await chainAndItsStates(drive);
    const { id, directory } = instance;
    const batch = await undoCutShortUnderNewcomer(drive, instance);
    await expectHeld(drive, instance, batch, whole);
    if (choice === "undo") rmSync(join(directory, "mods/addon.jar"));
    const done = choice === "undo" ? whole : withNewcomer(whole, instance, batch).state;
    let heldRounds = 0;
    const steps = await sweep(drive, {
      work: () =>
        choice === "undo"
          ? drive.call("undo_content_removal", { id, kind: "mod", batch })
          : drive.call("finish_mod_removal", { id, batch }),
      check: async () => {
        const held = await drive.call<unknown[]>("held_back_removals");
        if (held.length > 0) {
          heldRounds++;
          if (choice === "undo") writeFiles(directory, NEWCOMER);
          await expectHeld(drive, instance, batch, whole);
        } else {
          expect(readdirSync(join(directory, "mods/.removed"))).toEqual([]);
          const { mods, ...rest } = await settled(drive, instance);
          expect({ ...rest, mods: withoutRemoved(mods) }).toEqual(done);
        }
      },
    });
    expect(steps).toBeGreaterThanOrEqual(least);
    // Kills before the two flushes and the rename that let the batch go leave the choice to make again.
    expect(heldRounds).toBe(3);
  },
);

/** Whether each record of the manifest speaks of the file at its path, enabled or disabled, byte for byte. */
function manifestTrueToFiles({ directory }: Instance): string[] {
  const records = readJson<{ path: string; sha512: string }[]>(join(directory, MANIFEST));
  return records.flatMap(({ path, sha512: recorded }) => {
    const file = [path, `${path}.disabled`].map((name) => join(directory, name)).find((name) => existsSync(name));
    return file && sha512(readFileSync(file)) === recorded ? [] : [path];
  });
}

test.for([
  ["Base.jar", "kept removed"],
  ["Base.jar", "undone"],
  // The newcomer may stand under either name of the file.
  ["Base.jar.disabled", "kept removed"],
  ["Base.jar.disabled", "undone"],
] as const)(
  "a removal cut short under a newcomer at %s holds the base back without its record, until it is %s",
  async ([newcomer, end], { drive, standIn }) => {
    const { instance, whole } = await chainAndItsStates(drive);
    const { id, directory } = instance;
    const loader = { kind: "fabric", version: "0.16.10" };
    await drive.call<Instance>("save_instance", { instance: { ...instance, loader } });
    const folder = join(directory, "mods/.removed");
    const { batch } = await drive.call<ContentRemoval>("remove_content", { id, ...CHAIN });
    await drive.stop();
    // As a kill leaves it once every file has moved and before the receipt has its final name.
    renameSync(join(folder, `${batch}.json`), join(folder, `${batch}.removing.json`));
    const players = modJar("players-base");
    writeFiles(directory, { [`mods/${newcomer}`]: players });

    const held = { id, kind: "mod", batch, filenames: ["Base.jar"], finishable: true, taken: ["Base.jar"] };
    expect(await drive.call("held_back_removals")).toEqual([held]);
    expect(readdirSync(folder).sort()).toEqual([`${batch}-Base.jar`, `${batch}.held.json`]);
    // A mod of the catalogue beside them, with a newer release, that the check of updates must still find.
    const fresh = standIn.service(Catalogue).add("fresh");
    await drive.call("install_modrinth_mod", { id, version: fresh.modrinth.id });
    const newer = fresh.project.addRelease({ version: "2.0.0" });
    const recorded = () =>
      readJson<{ path: string }[]>(join(directory, MANIFEST))
        .map(({ path }) => path)
        .sort();
    const records = recorded();
    expect(records).toEqual([
      "mods/addon.jar",
      `mods/${fresh.modrinth.fileName}`,
      "mods/library.jar",
      "mods/other.jar",
    ]);
    expect(manifestTrueToFiles(instance)).toEqual([]);
    const listed = await drive.call<ContentFile[]>("mods", { id });
    expect(listed.find(({ filename }) => filename === newcomer)).toMatchObject({ project_id: null, sha512: null });
    // The page's listing tells the player's file by its own bytes, never by the held-back mod's record.
    const { files, details } = await drive.call<ContentListing>("content_listing", { id, kind: "mod" });
    expect(files.find(({ filename }) => filename === newcomer)).toMatchObject({ project_id: null, sha512: null });
    expect(details.find(({ filename }) => filename === newcomer)).toMatchObject({ name: "players-base" });
    await drive.call("prepare", { id, launch: false });
    const check = await drive.call<ModUpdateCheck>("check_mod_updates", { id });
    // The player's file is looked up by its own bytes, which no catalogue knows; nothing else is held back.
    expect(check.blocked).toEqual({ [newcomer]: "This file could not be matched to a provider." });
    expect(check.updates.map(({ filename, from, to }) => ({ filename, from, to }))).toEqual([
      { filename: fresh.modrinth.fileName, from: fresh.modrinth.id, to: newer.modrinth.id },
    ]);

    if (end === "kept removed") {
      await drive.call("finish_mod_removal", { id, batch });
      expect(readdirSync(folder)).toEqual([]);
      expect(recorded()).toEqual(records);
    } else {
      expect(await drive.failure("undo_content_removal", { id, kind: "mod", batch })).toContain(
        `Something named ${join(directory, `mods/${newcomer}`)} is in the way. Move or rename it, then try again`,
      );
      rmSync(join(directory, `mods/${newcomer}`));
      expect(await drive.call("undo_content_removal", { id, kind: "mod", batch })).toEqual(["Base.jar"]);
      const now = await settled(drive, instance);
      expect(now.listed.filter((name) => !whole.listed.includes(name))).toEqual([fresh.modrinth.fileName]);
      expect(keeping(now, whole.listed)).toEqual(whole);
    }
    expect(manifestTrueToFiles(instance)).toEqual([]);
    await drive.call("prepare", { id, launch: false });
    await drive.restart();
    expect(await drive.call("held_back_removals")).toEqual([]);
    expect(manifestTrueToFiles(instance)).toEqual([]);
    expect(await leftovers(drive)).toEqual([]);
  },
);
