import { execFileSync } from "node:child_process";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";

import type { ContentFile, ContentRemoval } from "../../apps/desktop/ui/src/bridge/types/content";
import {
  createInstance,
  expect,
  listFiles,
  playerTest,
  readJson,
  snapshot,
  sweep,
  test,
  waitFor,
  writeFiles,
  type Drive,
} from "../rig";
import { instanceWithChain, linkToPack, MANIFEST, modJar, placeContent, WHOLE_CHAIN } from "../rig/content";
import { sha512 } from "../stand-in";

const ALONE = { kind: "mod", includeDependents: false, expectedDependents: [], cleanupDependencies: [] };

const remove = (drive: Drive, id: string, request: object) =>
  drive.call<ContentRemoval>("remove_content", { id, ...ALONE, ...request });
const mods = async (drive: Drive, id: string) =>
  (await drive.call<ContentFile[]>("mods", { id })).map(({ filename }) => filename);
const recordedPaths = (directory: string) => readJson<{ path: string }[]>(join(directory, MANIFEST)).map((r) => r.path);

test("a mod is switched off and on, and marked as kept, without losing its record", async ({ drive }) => {
  const instance = await createInstance(drive);
  const { id } = instance;
  placeContent(instance, { project: "base", path: "mods/Base.jar", dependency: true });
  for (const [filename, action, result] of [
    ["Base.jar", "enable", "Base.jar"],
    ["Base.jar", "disable", "Base.jar.disabled"],
    ["Base.jar.disabled", "disable", "Base.jar.disabled"],
    ["Base.jar.disabled", "enable", "Base.jar"],
  ]) {
    await drive.call("change_mod", { id, filename, action });
    expect(await drive.call("mods", { id })).toMatchObject([{ filename: result, project_id: "base" }]);
  }
  for (const managed of [false, true]) {
    await drive.call("set_content_managed", { id, kind: "mod", filename: "Base.jar", managed });
    expect(await drive.call("mods", { id })).toMatchObject([{ dependency: managed, kept: !managed }]);
  }
});

test("a refused change moves nothing", async ({ drive }) => {
  const instance = await instanceWithChain(drive);
  const { id, directory } = instance;
  writeFiles(directory, {
    "mods/twin.jar": "enabled",
    "mods/twin.jar.disabled": "disabled",
    "mods/Packed.jar": "",
    "mods/notes.txt": "",
    "datapacks/Loose/pack.mcmeta": "{}",
  });
  await linkToPack(drive, instance, ["mods/packed.jar", "mods/library.jar"]);
  const before = snapshot(directory);

  for (const [command, args, failure] of [
    ["change_content", { filename: "twin.jar", action: "disable" }, "Destination mod exists"],
    ["change_content", { filename: "twin.jar", action: "Enable" }, "Unknown mod action"],
    ["change_content", { filename: "../mods/twin.jar", action: "remove" }, "Invalid mod filename"],
    ["change_content", { filename: "notes.txt", action: "remove" }, "Content not found"],
    ["change_content", { filename: "Packed.jar", action: "disable" }, "This file is supplied by the modpack"],
    ["change_content", { kind: "datapack", filename: "Loose", action: "disable" }, "Pack folders can only be removed"],
    ["set_content_managed", { filename: "twin.jar", managed: true }, "This content is not managed"],
    ["set_content_managed", { filename: "library.jar", managed: false }, "This file is supplied by the modpack"],
    ["remove_content", { filename: "base.jar" }, "Content not found"],
    ["remove_content", { filename: "Base.jar" }, "Required mods changed."],
    ["remove_content", { ...WHOLE_CHAIN, expectedDependents: ["addon.jar", "other.jar"] }, "Required mods changed."],
    ["remove_content", { ...WHOLE_CHAIN, cleanupDependencies: ["other.jar"] }, "Unused dependencies changed."],
    ["remove_content", WHOLE_CHAIN, "This selection includes content supplied by the modpack"],
  ] as const) {
    expect(await drive.failure(command, { id, ...ALONE, ...args })).toContain(failure);
  }
  expect(snapshot(directory)).toEqual(before);
});

test("a removal with dependents is undone byte for byte, once", async ({ drive }) => {
  const { id, directory } = await instanceWithChain(drive);
  await drive.call("change_mod", { id, filename: "addon.jar", action: "disable" });
  // The records leave the manifest and come back to their places in it, which is then as the launcher writes it.
  await drive.call("set_content_managed", { id, kind: "mod", filename: "library.jar", managed: true });
  const before = snapshot(directory);

  const { batch, ...removal } = await remove(drive, id, { ...WHOLE_CHAIN, expectedDependents: ["addon.jar.disabled"] });
  const filenames = ["Base.jar", "addon.jar.disabled", "library.jar"];
  expect(removal).toEqual({ filenames, managed_dependencies: ["library.jar"] });
  expect(await mods(drive, id)).toEqual(["other.jar"]);

  writeFiles(directory, { "mods/addon.jar": "a newcomer" });
  const undo = { id, kind: "mod", batch };
  expect(await drive.failure("undo_content_removal", undo)).toContain(
    `Something named ${join(directory, "mods/addon.jar")} is in the way. Move or rename it, then try again`,
  );
  expect(await mods(drive, id)).toEqual(["addon.jar", "other.jar"]);
  rmSync(join(directory, "mods/addon.jar"));

  expect(await drive.call("undo_content_removal", undo)).toEqual(filenames);
  expect(snapshot(directory)).toEqual(before);
  expect(await drive.failure("undo_content_removal", undo)).toContain("This removal can no longer be undone");
});

test("folders and files with odd names come back as they were, even after a restart", async ({ drive }) => {
  const { id, directory } = await createInstance(drive);
  const folder = join(directory, "datapacks");
  writeFiles(folder, { "Loose/pack.mcmeta": "{}", ".dot.zip": "1", "a:b\\c.zip": "2" });
  writeFileSync(Buffer.from(join(folder, "caf\xe9.zip"), "latin1"), "3");
  const rawNames = () => readdirSync(folder, "latin1").filter((name) => name !== ".removed");
  const before = [rawNames().sort(), snapshot(directory)];

  const kind = "datapack";
  const batches = [];
  for (const { filename } of await drive.call<ContentFile[]>("content_files", { id, kind })) {
    batches.push((await remove(drive, id, { kind, filename })).batch);
  }
  expect(rawNames()).toEqual([]);
  await drive.restart();
  for (const batch of batches) await drive.call("undo_content_removal", { id, kind, batch });
  expect([rawNames().sort(), snapshot(directory)]).toEqual(before);
});

test("finishing deletes only what can be fetched again", async ({ drive, sandbox }) => {
  const { id, directory } = await instanceWithChain(drive);
  writeFiles(directory, { "mods/addon.jar": "edited by the player", "mods/own.jar": "added by hand" });
  const chain = await remove(drive, id, WHOLE_CHAIN);
  const own = await remove(drive, id, { filename: "own.jar" });
  for (const { batch } of [chain, own, chain]) await drive.call("finish_mod_removal", { id, batch });

  // The edited mod's record went with it, and stays with it while it is kept.
  expect(recordedPaths(directory)).toEqual(["mods/other.jar"]);
  expect(listFiles(join(sandbox.dataDir, "cache/content/mod-sources")).join()).toContain(sha512(modJar("base")));
  expect(await drive.call("held_back_removals")).toEqual(
    [
      { id, kind: "mod", batch: chain.batch, filenames: ["addon.jar"], finishable: false, taken: [] },
      { id, kind: "mod", batch: own.batch, filenames: ["own.jar"], finishable: false, taken: [] },
    ].sort((a, b) => a.batch.localeCompare(b.batch)),
  );
  for (const { batch } of [chain, own]) await drive.call("undo_content_removal", { id, kind: "mod", batch });
  expect(listFiles(join(directory, "mods"))).toEqual(["addon.jar", "other.jar", "own.jar"]);
  expect(recordedPaths(directory).sort()).toEqual(["mods/addon.jar", "mods/other.jar"]);
  expect(await drive.call("held_back_removals")).toEqual([]);
});

test("an undo brings back records that the manifest lost in the meantime", async ({ drive }) => {
  const { id, directory } = await instanceWithChain(drive);
  const { batch } = await remove(drive, id, { filename: "other.jar" });
  writeFiles(directory, { [MANIFEST]: "[]" });
  await drive.call("undo_content_removal", { id, kind: "mod", batch });
  expect(recordedPaths(directory)).toEqual(["mods/other.jar"]);
});

test("a forged receipt moves nothing, and a broken one does not stop the start", async ({ drive }) => {
  const { id, directory } = await instanceWithChain(drive);
  const { batch } = await remove(drive, id, { filename: "other.jar" });
  const receipt = `mods/.removed/${batch}.json`;
  const foreignRecord = { path: "mods/addon.jar", sha512: sha512(""), storage: "copy" };
  for (const [filenames, records, failure] of [
    [["other.jar", "../../escape.jar"], [], "Invalid removal receipt"],
    [["other.jar", "other.jar"], [], "Invalid removal receipt"],
    [[".."], [], "Invalid removal receipt"],
    [["other.jar", "lost.jar"], [], "Removed file is missing: lost.jar"],
    [["other.jar"], [foreignRecord], "Invalid recovery metadata"],
  ]) {
    writeFiles(directory, { [receipt]: JSON.stringify({ filenames, records }) });
    expect(await drive.failure("undo_content_removal", { id, kind: "mod", batch })).toBe(failure);
  }

  writeFiles(directory, { [receipt]: "{" });
  await drive.restart();
  const removed = join(directory, "mods/.removed");
  await waitFor(() =>
    drive.stderr.includes(`Could not finalize removed mods for ${id}: ${join(directory, receipt)}: `),
  );
  expect(drive.stderr).toContain(
    `It was set aside as ${removed}/${batch}.unreadable.json, and the files it named were left in ${removed}: move ` +
      "back any of them that you want to keep, and delete the rest",
  );
  expect(readdirSync(removed).sort()).toEqual([`${batch}-other.jar`, `${batch}.unreadable.json`]);
  // Set aside once: the next start says no more of it.
  const said = drive.stderr.length;
  await drive.restart();
  await drive.call("held_back_removals");
  expect(drive.stderr.slice(said)).not.toContain("Could not finalize");
});

test("a receipt that cannot be trusted is set aside and named, and the start recovers every other batch", async ({
  drive,
}) => {
  const { id, directory } = await instanceWithChain(drive);
  writeFiles(directory, { "resourcepacks/Pack.zip": "a pack" });
  const cut = [
    ["mods", (await remove(drive, id, { filename: "other.jar" })).batch],
    ["resourcepacks", (await remove(drive, id, { kind: "resourcepack", filename: "Pack.zip" })).batch],
  ];
  await drive.stop();
  const bad: string[] = [];
  for (const [folder, batch] of cut) {
    // Cut short by a kill, as the next start finds them; and receipts of others that no start can read beside them.
    const removed = join(directory, folder!, ".removed");
    renameSync(join(removed, `${batch}.json`), join(removed, `${batch}.removing.json`));
    for (const text of ["{", JSON.stringify({ filenames: ["../escape.jar"], records: [] })]) {
      const name = `${crypto.randomUUID()}.removing.json`;
      writeFiles(removed, { [name]: text });
      bad.push(join(removed, name));
    }
  }
  await drive.start();
  expect(await mods(drive, id)).toContain("other.jar");
  expect(readdirSync(join(directory, "resourcepacks")).filter((name) => name !== ".removed")).toEqual(["Pack.zip"]);
  for (const receipt of bad) {
    const aside = receipt.replace(/\.removing\.json$/, ".unreadable.json");
    expect(drive.stderr).toContain(`${receipt}: `);
    expect(drive.stderr).toContain(`It was set aside as ${aside}`);
    expect(existsSync(aside)).toBe(true);
  }
  // Set aside once: the next start reads them no more.
  const said = drive.stderr.length;
  await drive.restart();
  expect(drive.stderr.slice(said)).not.toContain("set aside");
});

playerTest.for([
  ["a folder", (path: string) => mkdirSync(path)],
  ["a FIFO", (path: string) => execFileSync("mkfifo", [path])],
  ["a file the player may not read", (path: string) => writeFileSync(path, "{}", { mode: 0o000 })],
] as const)(
  "a receipt that is %s is set aside and named, and the start recovers every other batch",
  async ([, make], { drive }) => {
    const { id, directory } = await instanceWithChain(drive);
    writeFiles(directory, { "resourcepacks/Pack.zip": "a pack" });
    // Which hands what the test wrote to the player.
    await drive.restart();
    const cut = [
      ["mods", (await remove(drive, id, { filename: "other.jar" })).batch],
      ["resourcepacks", (await remove(drive, id, { kind: "resourcepack", filename: "Pack.zip" })).batch],
    ];
    await drive.stop();
    for (const [folder, batch] of cut) {
      const removed = join(directory, folder!, ".removed");
      renameSync(join(removed, `${batch}.json`), join(removed, `${batch}.removing.json`));
    }
    const receipt = join(directory, "mods/.removed", `${crypto.randomUUID()}.removing.json`);
    make(receipt);
    await drive.start();
    expect(await mods(drive, id)).toContain("other.jar");
    expect(readdirSync(join(directory, "resourcepacks")).filter((name) => name !== ".removed")).toEqual(["Pack.zip"]);
    const aside = receipt.replace(/\.removing\.json$/, ".unreadable.json");
    expect(drive.stderr).toContain(`Could not recover removed content for ${id}: ${receipt}: `);
    expect(drive.stderr).toContain(`It was set aside as ${aside}`);
    expect(existsSync(aside)).toBe(true);
    const said = drive.stderr.length;
    await drive.restart();
    expect(drive.stderr.slice(said)).not.toContain("Could not recover removed content");
  },
);

test("a removal by change_content can be undone, and its mod's is finished by the next start", async ({ drive }) => {
  const { id, directory } = await instanceWithChain(drive);
  const removal = await drive.call<ContentRemoval>("change_mod", { id, filename: "addon.jar", action: "remove" });
  expect(removal).toMatchObject({ filenames: ["addon.jar"], managed_dependencies: [] });
  expect(recordedPaths(directory)).not.toContain("mods/addon.jar");
  await drive.call("undo_content_removal", { id, kind: "mod", batch: removal!.batch });
  expect(await mods(drive, id)).toContain("addon.jar");
  expect(recordedPaths(directory)).toContain("mods/addon.jar");
  expect(await drive.call("change_mod", { id, filename: "addon.jar", action: "disable" })).toBeNull();

  await drive.call("change_content", { id, kind: "mod", filename: "addon.jar.disabled", action: "remove" });
  await drive.restart();
  expect(await mods(drive, id)).not.toContain("addon.jar.disabled");
  expect(recordedPaths(directory)).not.toContain("mods/addon.jar");
  expect(readdirSync(join(directory, "mods/.removed"))).toEqual([]);
});

test("held removed files go to the trash, and then the batch is gone", async ({ drive, sandbox }) => {
  const { id, directory } = await instanceWithChain(drive);
  writeFiles(directory, { "mods/own.jar": "added by hand" });
  const { batch } = await remove(drive, id, { filename: "own.jar" });
  await drive.call("finish_mod_removal", { id, batch });
  const held = { id, kind: "mod", batch };
  expect(await drive.call("held_back_removals")).toEqual([
    { ...held, filenames: ["own.jar"], finishable: false, taken: [] },
  ]);

  await drive.call("discard_held_removal", held);
  expect(listFiles(sandbox.trash).map((name) => readFileSync(join(sandbox.trash, name), "utf8"))).toEqual([
    "added by hand",
  ]);
  expect(readdirSync(join(directory, "mods/.removed"))).toEqual([]);
  expect(await drive.call("held_back_removals")).toEqual([]);
  expect(await drive.failure("discard_held_removal", held)).toContain("These removed files are no longer kept");
  expect(await drive.failure("undo_content_removal", held)).toContain("This removal can no longer be undone");
});

test.for([
  ["cannot be parsed", "{"],
  ["names a file twice", JSON.stringify({ filenames: ["own.jar", "own.jar"], records: [] })],
])("a held receipt that %s is named and set aside, and its file stays", async ([, text], { drive }) => {
  const { id, directory } = await instanceWithChain(drive);
  writeFiles(directory, { "mods/own.jar": "added by hand" });
  const { batch } = await remove(drive, id, { filename: "own.jar" });
  await drive.call("finish_mod_removal", { id, batch });
  const removed = join(directory, "mods/.removed");
  writeFiles(removed, { [`${batch}.held.json`]: text! });
  const said = drive.stderr.length;
  expect(await drive.call("held_back_removals")).toEqual([]);
  await waitFor(() => drive.stderr.slice(said).includes(`${removed}/${batch}.held.json: `));
  expect(drive.stderr.slice(said)).toContain(`It was set aside as ${removed}/${batch}.unreadable.json`);
  expect(readdirSync(removed).sort()).toEqual([`${batch}-own.jar`, `${batch}.unreadable.json`]);
  expect(await drive.call("held_back_removals")).toEqual([]);
});

playerTest("held removed files that the player cannot move stay held, and can still be undone", async ({ drive }) => {
  const { id, directory } = await instanceWithChain(drive);
  writeFiles(directory, { "mods/own.jar": "added by hand" });
  // Which hands what the test wrote to the player.
  await drive.restart();
  const { batch } = await remove(drive, id, { filename: "own.jar" });
  await drive.call("finish_mod_removal", { id, batch });
  const removed = join(directory, "mods/.removed");
  chmodSync(removed, 0o500);
  const held = { id, kind: "mod", batch };
  expect(await drive.failure("discard_held_removal", held)).toBe(
    `Could not move own.jar to the trash from the folder ${removed}. Check that it may be read and written, then try again: Permission denied (os error 13)`,
  );
  chmodSync(removed, 0o700);
  expect(await drive.call("held_back_removals")).toEqual([
    { ...held, filenames: ["own.jar"], finishable: false, taken: [] },
  ]);
  await drive.call("undo_content_removal", held);
  expect(readFileSync(join(directory, "mods/own.jar"), "utf8")).toBe("added by hand");
});

test("the next start finishes a removal, wherever finishing it was cut short", async ({ drive }) => {
  const { id, directory } = await instanceWithChain(drive);
  let batch = "";
  const steps = await sweep(drive, {
    arrange: async () => ({ batch } = await remove(drive, id, WHOLE_CHAIN)),
    work: () => drive.call("finish_mod_removal", { id, batch }),
    check: async () => {
      expect(await mods(drive, id)).toEqual(["other.jar"]);
      expect(recordedPaths(directory)).toEqual(["mods/other.jar"]);
      expect(listFiles(join(directory, "mods"))).toEqual(["other.jar"]);
    },
  });
  expect(steps).toBeGreaterThanOrEqual(13);
});

test("a finish that keeps an edited mod, cut short at any step, leaves it held with its record by the next start", async ({
  drive,
}) => {
  const { id, directory } = await instanceWithChain(drive);
  writeFiles(directory, { "mods/addon.jar": "edited by the player" });
  let batch = "";
  const steps = await sweep(drive, {
    arrange: async () => ({ batch } = await remove(drive, id, WHOLE_CHAIN)),
    work: () => drive.call("finish_mod_removal", { id, batch }),
    check: async () => {
      expect(await mods(drive, id)).toEqual(["other.jar"]);
      expect(recordedPaths(directory)).toEqual(["mods/other.jar"]);
      expect(await drive.call("held_back_removals")).toEqual([
        { id, kind: "mod", batch, filenames: ["addon.jar"], finishable: false, taken: [] },
      ]);
      expect(readdirSync(join(directory, "mods/.removed")).sort()).toEqual([
        `${batch}-addon.jar`,
        `${batch}.held.json`,
      ]);
    },
  });
  expect(steps).toBeGreaterThanOrEqual(18);
  // The record came back with the file.
  await drive.call("undo_content_removal", { id, kind: "mod", batch });
  expect(recordedPaths(directory).sort()).toEqual(["mods/addon.jar", "mods/other.jar"]);
});
