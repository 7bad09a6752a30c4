import { existsSync, readdirSync, readFileSync } from "node:fs";
import { rm } from "node:fs/promises";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import {
  createInstance,
  expect,
  interrupt,
  listFiles,
  readJson,
  snapshot,
  sweep,
  test,
  writeFiles,
  type Drive,
} from "../rig";
import { MANIFEST, placeContent } from "../rig/content";
import type { Mishap } from "../kill-sweep/sweep";
import { sha1, sha512, type StandIn } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";

const JOURNAL_REFUSAL = "Restart the launcher to recover the previous mod update";

async function fabricInstance(drive: Drive): Promise<Instance> {
  const instance = await createInstance(drive);
  const loader = { kind: "fabric", version: "0.16.9" };
  return drive.call<Instance>("save_instance", { instance: { ...instance, loader } });
}

/**
 * Two mods about to be updated: one whose new release keeps the file name, and a disabled one. Gives the call that
 * updates both, and the mods folder and manifest as they must be before and after it.
 */
async function pendingUpdate(drive: Drive, standIn: StandIn) {
  const catalogue = standIn.service(Catalogue);
  const same = catalogue.add("same", { fileName: "same.jar" });
  const off = catalogue.add("off", { fileName: "off-1.jar" });
  const instance = await fabricInstance(drive);
  const { id } = instance;
  for (const release of [same, off]) await drive.call("install_modrinth_mod", { id, version: release.modrinth.id });
  await drive.call("change_mod", { id, filename: "off-1.jar", action: "disable" });
  const newSame = same.project.addRelease({ version: "2.0.0", fileName: "same.jar" });
  const newOff = off.project.addRelease({ version: "2.0.0", fileName: "off-2.jar" });

  const selected = [
    { filename: "same.jar", from: same.modrinth.id, to: newSame.modrinth.id },
    { filename: "off-1.jar.disabled", from: off.modrinth.id, to: newOff.modrinth.id },
  ];
  const expected = (files: Record<string, Buffer>) => ({
    mods: Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, sha1(bytes)])),
    manifest: Object.entries(files)
      .map(([name, bytes]) => [`mods/${name.replace(/\.disabled$/, "")}`, sha512(bytes)])
      .sort(),
  });
  return {
    instance,
    update: () => drive.call("apply_mod_updates", { id, selected, dependencies: [] }),
    old: expected({ "off-1.jar.disabled": off.modrinth.bytes, "same.jar": same.modrinth.bytes }),
    updated: expected({ "off-2.jar.disabled": newOff.modrinth.bytes, "same.jar": newSame.modrinth.bytes }),
  };
}

/** What the next start made of the instance, which must hold nothing of an update in progress. */
async function settled(drive: Drive, instance: Instance) {
  await drive.call("mods", { id: instance.id });
  const journals = join(drive.sandbox.dataDir, "mod-updates");
  expect(existsSync(journals) ? listFiles(journals) : []).toEqual([]);
  expect(readdirSync(instance.directory).filter((name) => name.startsWith(".velmor-mod-update"))).toEqual([]);
  const records = readJson<{ path: string; sha512: string }[]>(join(instance.directory, MANIFEST));
  return {
    mods: snapshot(join(instance.directory, "mods")),
    manifest: records.map(({ path, sha512 }) => [path, sha512]).sort(),
  };
}

test.for<Mishap>(["kill", "full-disk"])(
  "an update cut short by a %s at any step leaves the old mods or the new",
  async (mishap, { drive, standIn }) => {
    const { instance, update, old, updated } = await pendingUpdate(drive, standIn);
    const steps = await sweep(drive, {
      mishap,
      work: update,
      check: async ({ struck }) => {
        const state = await settled(drive, instance);
        expect(state).toEqual(struck ? expect.toBeOneOf([old, updated]) : updated);
      },
    });
    // The downloads into the store, the journal, the swap, the manifest and the journal's removal, then the saves of
    // the caches and of the content index.
    expect(steps).toBeGreaterThanOrEqual({ kill: 43, "full-disk": 38 }[mishap]);
  },
);

/** What an update cut short left behind. */
interface Leftover {
  /** The new manifest is on disk. */
  written: boolean;
  /** In the update folder. */
  staged: string[];
  mods: string[];
}

/** Kills the update one step later each time, from the same start, until it leaves what `wanted` looks for. */
async function cutShort(
  drive: Drive,
  instance: Instance,
  update: () => Promise<unknown>,
  wanted: (left: Leftover) => boolean,
) {
  const { sandbox } = drive;
  const journal = join(sandbox.dataDir, "mod-updates", `${instance.id}.json`);
  const backup = join(sandbox.root, "home-before-update");
  await drive.stop();
  await sandbox.run("cp", ["-a", sandbox.home, backup]);

  const leftover = (): Leftover | undefined => {
    if (!existsSync(journal)) return undefined;
    const { manifest_hash } = readJson<{ manifest_hash: string }>(journal);
    const folder = readdirSync(instance.directory).find((name) => name.startsWith(".velmor-mod-update"));
    return {
      written: sha512(readFileSync(join(instance.directory, MANIFEST))) === manifest_hash,
      staged: folder ? readdirSync(join(instance.directory, folder)) : [],
      mods: readdirSync(join(instance.directory, "mods")),
    };
  };
  for (let step = 1; ; step++) {
    expect(await interrupt(drive, "kill", step, update)).toBe(true);
    const left = leftover();
    if (left && wanted(left)) return;
    await rm(sandbox.home, { recursive: true });
    await sandbox.run("cp", ["-a", backup, sandbox.home]);
  }
}

const cuts = {
  "in the middle of its swap": ({ written, staged }: Leftover) => !written && staged.includes("old-0"),
  "after its manifest": ({ written }: Leftover) => written,
};

test.for(Object.keys(cuts) as (keyof typeof cuts)[])(
  "the recovery of an update cut short %s may itself be cut short at any step",
  async (cut, { drive, standIn }) => {
    const { instance, update, old, updated } = await pendingUpdate(drive, standIn);
    await cutShort(drive, instance, update, cuts[cut]);
    const steps = await sweep(drive, {
      check: async () => expect(await settled(drive, instance)).toEqual(cut === "after its manifest" ? updated : old),
    });
    expect(steps).toBeGreaterThanOrEqual({ "in the middle of its swap": 8, "after its manifest": 7 }[cut]);
  },
);

test("a new file changed before the recovery stops the start, and is kept", async ({ drive, standIn }) => {
  const { instance, update } = await pendingUpdate(drive, standIn);
  const moved = "off-2.jar.disabled";
  await cutShort(drive, instance, update, ({ written, mods }) => !written && mods.includes(moved));
  writeFiles(instance.directory, { [`mods/${moved}`]: "edited by the player" });
  const journal = join(drive.sandbox.dataDir, "mod-updates", `${instance.id}.json`);
  const before = readFileSync(journal);

  await drive.failToStart();
  expect(drive.stderr).toContain(`Updated file ${moved} changed during recovery`);
  expect(readFileSync(join(instance.directory, "mods", moved), "utf8")).toBe("edited by the player");
  expect(readFileSync(journal)).toEqual(before);
});

test("while a journal waits, the instance is left alone; a damaged journal stops the start, one without its instance goes", async ({
  drive,
}) => {
  const instance = await fabricInstance(drive);
  const { id } = instance;
  placeContent(instance, { project: "kept" });
  const folder = join(drive.sandbox.dataDir, "mod-updates");
  writeFiles(folder, { [`${id}.json`]: "{}" });

  const refused = [
    ["change_mod", { id, filename: "kept.jar", action: "disable" }],
    ["install_modrinth_mod", { id, version: "any" }],
    ["apply_mod_updates", { id, selected: [], dependencies: [] }],
    ["finish_mod_removal", { id, batch: "5f0c7e2a-3b1d-4c8e-9a6f-2d4b8e1c7a90" }],
    ["prepare", { id, launch: false, recent: null, clickedAt: null }],
  ] as const;
  for (const [command, args] of refused) expect(await drive.failure(command, args)).toBe(JOURNAL_REFUSAL);

  await drive.stop();
  await drive.failToStart();
  expect(drive.stderr).toContain("missing field `token`");
  writeFiles(folder, { "notes.json": "{}" });
  const library = readJson<{ instances: Instance[] }>(join(drive.sandbox.dataDir, "instances.json"));
  writeFiles(drive.sandbox.dataDir, { "instances.json": JSON.stringify({ ...library, instances: [] }) });
  await drive.start();
  expect(listFiles(folder)).toEqual(["notes.json"]);
});
