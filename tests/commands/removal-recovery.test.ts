import { existsSync, readdirSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { ContentFile, ContentRemoval } from "../../apps/desktop/ui/src/bridge/types/content";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { expect, readJson, snapshot, sweep, test, traced, writeFiles, type Drive } from "../rig";
import { instanceWithChain, MANIFEST, WHOLE_CHAIN } from "../rig/content";
import type { Mishap } from "../kill-sweep/sweep";
import { sha1 } from "../stand-in";

const CHAIN = { kind: "mod", ...WHOLE_CHAIN };
const BATCH = /^([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})/;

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

/** Every entry under `folder`, folders too, by relative name. */
function entries(folder: string, prefix = ""): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const name = `${prefix}${entry.name}`;
    return entry.isDirectory() ? [`${name}/`, ...entries(join(folder, entry.name), `${name}/`)] : [name];
  });
}

/**
 * What work cut short may leave anywhere under the data directory: temporary files and folders, staging folders, a
 * receipt still on its way, and a removed file whose batch has no receipt.
 */
async function leftovers(drive: Drive): Promise<string[]> {
  // Stopped, so that a write still under way in the background is not taken for one cut short.
  await drive.stop();
  const all = entries(drive.sandbox.dataDir);
  const receipts = new Set(all.filter((name) => /\/\.removed\/[^/]+\.json$/.test(name)));
  return all.filter((name) => {
    const last = name.replace(/\/$/, "").split("/").at(-1) ?? "";
    if (/^\.tmp|\.tmp$|^\.velmor-mod-update|^\.pack-|\.(removing|restoring)\.json$/.test(last)) return true;
    const removed = name.match(/^(.*\/\.removed\/)([^/]+)$/);
    const batch = removed?.[2]?.match(BATCH)?.[1];
    return !!removed && !!batch && !last.endsWith(".json") && !receipts.has(`${removed[1]}${batch}.json`);
  });
}

async function chainAndItsStates(drive: Drive) {
  const instance = await instanceWithChain(drive);
  expect(instance.directory.startsWith(drive.sandbox.dataDir)).toBe(true);
  const whole = await settled(drive, instance);
  return { instance, whole, removed: keeping(whole, ["other.jar"]) };
}

/** Each mishap, and the number of steps that the work takes: the sweep's count no longer moves with the index's. */
const removalMishaps: [Mishap, number][] = [
  ["kill", 16],
  ["full-disk", 31],
];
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
        expect(await leftovers(drive)).toEqual([]);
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
        expect(await leftovers(drive)).toEqual([]);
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

/** The state with the newcomer in the add-on's place, and the batch that holds the add-on back. */
function withNewcomer(state: State, { id }: Instance, batch: string) {
  const held = { id, kind: "mod", batch, filenames: ["addon.jar"], finishable: true };
  const mods = { ...state.mods, "addon.jar": sha1(Buffer.from(NEWCOMER["mods/addon.jar"])) };
  return { held, state: { ...state, listed: [...new Set([...state.listed, "addon.jar"])].sort(), mods } };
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

test.for(["undone once the newcomer is gone", "finished", "finished by the next start"])(
  "a start puts back what it can of an undo cut short, and keeps the add-on whose place a newcomer took removed, to be %s",
  async (end, { drive }) => {
    const { instance, whole } = await chainAndItsStates(drive);
    const { id, directory } = instance;
    const folder = join(directory, "mods/.removed");
    const batch = await undoCutShortUnderNewcomer(drive, instance);

    const expected = withNewcomer(whole, instance, batch);
    expect(await drive.call("held_back_removals")).toEqual([expected.held]);
    expect(readdirSync(folder).sort()).toEqual([`${batch}-addon.jar`, `${batch}.json`]);
    const { mods, ...rest } = await settled(drive, instance);
    expect({ ...rest, mods: withoutRemoved(mods) }).toEqual(expected.state);

    if (end === "undone once the newcomer is gone") {
      expect(await drive.failure("undo_content_removal", { id, kind: "mod", batch })).toContain(
        "addon.jar already exists. Remove it before undoing this removal.",
      );
      rmSync(join(directory, "mods/addon.jar"));
      expect(await drive.call("undo_content_removal", { id, kind: "mod", batch })).toEqual(["addon.jar"]);
      expect(await settled(drive, instance)).toEqual(whole);
    } else {
      await (end === "finished" ? drive.call("finish_mod_removal", { id, batch }) : drive.restart());
      expect(readdirSync(folder)).toEqual([]);
      expect((await settled(drive, instance)).mods).toEqual(expected.state.mods);
    }
    expect(await drive.call("held_back_removals")).toEqual([]);
    expect(await leftovers(drive)).toEqual([]);
  },
);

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
        expect(readdirSync(folder).sort()).toEqual([`${batch}-addon.jar`, `${batch}.json`]);
      } else {
        // The undo had not begun, and the start finished the removal.
        expect(now.mods).toEqual(withNewcomer(removed, instance, batch).state.mods);
      }
      expect(await leftovers(drive)).toEqual([]);
    },
  });
  expect(steps).toBeGreaterThanOrEqual(16);
  // Once the receipt has its new name and until the add-on is back: kills before the flush that follows, before the
  // base's return and before the add-on's.
  expect(heldRounds).toBe(3);
});

test("a start that puts back an undo cut short under a newcomer, killed at any step, leaves the next start the same", async ({
  drive,
}) => {
  const { instance, whole } = await chainAndItsStates(drive);
  const folder = join(instance.directory, "mods/.removed");
  const batch = await undoCutShortUnderNewcomer(drive, instance);
  const expected = withNewcomer(whole, instance, batch);
  let heldRounds = 0;
  const steps = await sweep(drive, {
    check: async () => {
      const { mods, ...rest } = await settled(drive, instance);
      expect({ ...rest, mods: withoutRemoved(mods) }).toEqual(expected.state);
      const held = await drive.call<unknown[]>("held_back_removals");
      if (held.length > 0) {
        heldRounds++;
        expect(held).toEqual([expected.held]);
        expect(readdirSync(folder).sort()).toEqual([`${batch}-addon.jar`, `${batch}.json`]);
      } else {
        // The start that was killed had put everything in order, and this one took the held file for a removal.
        expect(readdirSync(folder)).toEqual([]);
      }
      expect(await leftovers(drive)).toEqual([]);
    },
  });
  expect(steps).toBeGreaterThanOrEqual(8);
  // All but two: a kill at the last step, once the receipt on its way is gone, and the round that ran whole leave a
  // plain removal, which the start after them finishes.
  expect(heldRounds).toBe(steps - 1);
});
