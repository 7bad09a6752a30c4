/**
 * A removed mod's record goes with the removed file, and never comes to speak of another file that takes its name:
 * not while the removal waits, nor after it is finished by its toast, by the next start or by "Keep removed", nor
 * after an undo that such a file holds back. Only a copy with the record's own bytes is known by it.
 */
import { mkdirSync, renameSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ContentFile, ContentRemoval, ModUpdateCheck } from "../../apps/desktop/ui/src/bridge/types/content";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { createInstance, expect, readJson, test, writeFiles, type Drive } from "../rig";
import { MANIFEST } from "../rig/content";
import { Catalogue } from "../stand-in/catalogue";
import type { Release } from "../stand-in/catalogue/release";

const ALONE = { kind: "mod", includeDependents: false, expectedDependents: [], cleanupDependencies: [] };

async function fabricInstance(drive: Drive): Promise<Instance> {
  const instance = await createInstance(drive);
  const loader = { kind: "fabric", version: "0.16.9" };
  return drive.call<Instance>("save_instance", { instance: { ...instance, loader } });
}

const recorded = ({ directory }: Instance) =>
  readJson<{ path: string }[]>(join(directory, MANIFEST)).map((r) => r.path);

/** When the player's file comes to stand at the removed mod's name, and what ends the removal after it. */
type Ending = "the wait" | "the toast's end" | "the next start" | "Keep removed" | "a held-back undo";
/** The player's file: another one, a copy of the removed mod's own bytes, or a link of the player's to such a copy. */
type Newcomer = "plain" | "disabled" | "same bytes" | "a link to the same bytes";

interface Arranged {
  drive: Drive;
  instance: Instance;
  mod: Release;
  batch: string;
  /** Where the player's file stands. */
  name: string;
}

/** Removes the mod, puts the player's file at its name, and ends the removal as `ending` says. */
async function arrange(drive: Drive, mod: Release, ending: Ending, newcomer: Newcomer): Promise<Arranged> {
  const instance = await fabricInstance(drive);
  const { id, directory } = instance;
  await drive.call("install_modrinth_mod", { id, version: mod.modrinth.id });
  const { fileName, bytes } = mod.modrinth;
  const name = newcomer === "disabled" ? `${fileName}.disabled` : fileName;
  const put = () => {
    if (newcomer !== "a link to the same bytes") {
      return writeFiles(directory, { [`mods/${name}`]: newcomer === "same bytes" ? bytes : "the player's own" });
    }
    const elsewhere = join(directory, "../../../../../shared-mods");
    mkdirSync(elsewhere, { recursive: true });
    writeFileSync(join(elsewhere, fileName), bytes);
    symlinkSync(join(elsewhere, fileName), join(directory, "mods", name));
  };
  const { batch } = await drive.call<ContentRemoval>("remove_content", { id, ...ALONE, filename: fileName });
  const receipt = join(directory, "mods/.removed", `${batch}.json`);

  if (ending === "Keep removed" || ending === "a held-back undo") {
    // A removal that a kill cut short, whose place the player's file took before the next start: that start holds
    // the batch back for the player.
    await drive.stop();
    renameSync(receipt, join(directory, "mods/.removed", `${batch}.removing.json`));
    put();
    await drive.start();
    const held = await drive.call<{ batch: string; finishable: boolean }[]>("held_back_removals");
    expect(held).toEqual([expect.objectContaining({ batch, finishable: true })]);
    if (ending === "Keep removed") await drive.call("finish_mod_removal", { id, batch });
    else expect(await drive.failure("undo_content_removal", { id, kind: "mod", batch })).toContain("is in the way");
    return { drive, instance, mod, batch, name };
  }
  put();
  if (ending === "the toast's end") await drive.call("finish_mod_removal", { id, batch });
  if (ending === "the next start") await drive.restart();
  return { drive, instance, mod, batch, name };
}

/** What the launcher makes of the player's file: the listing, Play and the update check. */
async function meets({ drive, instance, name }: Arranged, projectId: string | null) {
  const { id } = instance;
  const listed = await drive.call<ContentFile[]>("mods", { id });
  expect(listed.find((file) => file.filename === name)).toMatchObject({ project_id: projectId });
  await drive.call("prepare", { id, launch: false });
  await drive.call<ModUpdateCheck>("check_mod_updates", { id });
}

const ENDINGS: Ending[] = ["the wait", "the toast's end", "the next start", "Keep removed", "a held-back undo"];

test.for(ENDINGS.flatMap((ending) => (["plain", "disabled"] as const).map((newcomer) => [newcomer, ending] as const)))(
  "a %s file of the player's at a removed mod's name, through %s, is the player's own",
  async ([newcomer, ending], { drive, standIn }) => {
    const catalogue = standIn.service(Catalogue);
    const mod = catalogue.add("removed-mod");
    const next = catalogue.add("next-mod");
    const arranged = await arrange(drive, mod, ending, newcomer);
    const { instance } = arranged;

    await meets(arranged, null);
    expect(recorded(instance)).not.toContain(`mods/${mod.modrinth.fileName}`);
    // Another install plans and finishes beside it.
    await drive.call("install_modrinth_mod", { id: instance.id, version: next.modrinth.id });
    expect(recorded(instance)).toContain(`mods/${next.modrinth.fileName}`);
  },
);

test.for(["the toast's end", "the next start"] as const)(
  "a copy of the removed mod's own bytes put back before %s keeps its record",
  async (ending, { drive, standIn }) => {
    const mod = standIn.service(Catalogue).add("copied-mod");
    const arranged = await arrange(drive, mod, ending, "same bytes");
    await meets(arranged, mod.modrinth.projectId);
    expect(recorded(arranged.instance)).toEqual([`mods/${mod.modrinth.fileName}`]);
  },
);

test.for(["the toast's end", "the next start"] as const)(
  "a link of the player's to a copy of the removed mod's own bytes, put back before %s, gets no record",
  async (ending, { drive, standIn }) => {
    const mod = standIn.service(Catalogue).add("linked-mod");
    const arranged = await arrange(drive, mod, ending, "a link to the same bytes");
    await meets(arranged, null);
    expect(recorded(arranged.instance)).toEqual([]);
  },
);

test("the removed mod's record comes back with it on undo, once the player's file is gone", async ({
  drive,
  standIn,
}) => {
  const mod = standIn.service(Catalogue).add("returning-mod");
  const { instance, batch, name } = await arrange(drive, mod, "a held-back undo", "plain");
  rmSync(join(instance.directory, "mods", name));
  await drive.call("undo_content_removal", { id: instance.id, kind: "mod", batch });
  const listed = await drive.call<ContentFile[]>("mods", { id: instance.id });
  expect(listed).toMatchObject([{ filename: mod.modrinth.fileName, project_id: mod.modrinth.projectId }]);
  expect(recorded(instance)).toEqual([`mods/${mod.modrinth.fileName}`]);
  expect(await drive.call("held_back_removals")).toEqual([]);
});

test("an edited managed mod keeps Play's refusal until it is removed, and its removal is the way out", async ({
  drive,
  standIn,
}) => {
  const mod = standIn.service(Catalogue).add("edited-mod");
  const instance = await fabricInstance(drive);
  const { id, directory } = instance;
  await drive.call("install_modrinth_mod", { id, version: mod.modrinth.id });
  const { fileName } = mod.modrinth;
  rmSync(join(directory, "mods", fileName));
  writeFiles(directory, { [`mods/${fileName}`]: "edited by hand" });
  expect(await drive.failure("prepare", { id, launch: false })).toBe(
    `"mods/${fileName}" was modified; remove and reinstall this mod`,
  );
  expect(await drive.failure("set_content_managed", { id, kind: "mod", filename: fileName, managed: true })).toBe(
    `"mods/${fileName}" was modified; remove and reinstall this mod`,
  );

  const { batch } = await drive.call<ContentRemoval>("remove_content", { id, ...ALONE, filename: fileName });
  await drive.call("finish_mod_removal", { id, batch });
  // Kept, as its bytes cannot be had again, and shown with the other held removals.
  expect(await drive.call("held_back_removals")).toEqual([
    { id, kind: "mod", batch, filenames: [fileName], finishable: false, taken: [] },
  ]);
  expect(recorded(instance)).toEqual([]);
  await drive.call("prepare", { id, launch: false });
  await drive.call("install_modrinth_mod", { id, version: mod.modrinth.id });
  expect(recorded(instance)).toEqual([`mods/${fileName}`]);
  await drive.call("prepare", { id, launch: false });
});

test.for([
  ["another file", "the player's own", null],
  ["a copy of its own bytes", "same", "project"],
] as const)(
  "a removal that an earlier launcher left, its record still in the manifest, finishes with %s at the name",
  async ([, bytes, known], { drive, standIn }) => {
    const mod = standIn.service(Catalogue).add("earlier-mod");
    const instance = await fabricInstance(drive);
    const { id, directory } = instance;
    await drive.call("install_modrinth_mod", { id, version: mod.modrinth.id });
    const manifest = readJson<object[]>(join(directory, MANIFEST));
    const { fileName } = mod.modrinth;
    const { batch } = await drive.call<ContentRemoval>("remove_content", { id, ...ALONE, filename: fileName });
    // As earlier launchers left it: the record stays in the manifest for the whole wait.
    writeFiles(directory, {
      [MANIFEST]: JSON.stringify(manifest),
      [`mods/${fileName}`]: bytes === "same" ? mod.modrinth.bytes : bytes,
    });
    await drive.call("finish_mod_removal", { id, batch });
    const arranged = { drive, instance, mod, batch, name: fileName };
    await meets(arranged, known && mod.modrinth.projectId);
    expect(recorded(instance)).toEqual(known ? [`mods/${fileName}`] : []);
  },
);
