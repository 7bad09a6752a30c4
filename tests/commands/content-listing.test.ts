import { existsSync, mkdirSync, readFileSync, symlinkSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ContentListing, IconMap } from "../../apps/desktop/ui/src/bridge/types/content";
import { createInstance, expect, test, waitFor, writeFiles, type Drive } from "../rig";
import { linkToPack, modJar, placeContent } from "../rig/content";
import { png, seededBytes, sha512, zip } from "../stand-in";

const ICON = png(8, 8, () => [200, 40, 40, 255]);
const ICON_URL = `data:image/png;base64,${ICON.toString("base64")}`;

const listing = (drive: Drive, id: string, args: object = {}) =>
  drive.call<ContentListing>("content_listing", { id, kind: "mod", ...args });
const names = (entries: { filename: string }[]) => entries.map(({ filename }) => filename);

test("mods are listed with their provenance, their details and who requires them", async ({ drive }) => {
  const instance = await createInstance(drive);
  const { id, directory } = instance;
  expect(await drive.call("content_count", { id })).toBe(0);
  // A count makes the four folders, so a player finds them ready to fill.
  for (const folder of ["mods", "resourcepacks", "datapacks", "shaderpacks"]) {
    expect(existsSync(join(directory, folder))).toBe(true);
  }
  expect(await listing(drive, id)).toEqual({ files: [], details: [] });

  const library = modJar("library", { name: "The Library", icon: "icon.png" }, { "icon.png": ICON });
  placeContent(
    instance,
    { project: "zeta", path: "mods/Zeta.jar", requires: ["library", "library", "zeta"] },
    { project: "alpha", requires: ["library"] },
    { project: "gone", requires: ["library"] },
    { project: "library", bytes: library, dependency: true },
  );
  writeFiles(directory, { "mods/own.jar": modJar("own"), "mods/a.JAR": "", "mods/a.zip": "", "mods/dir.jar/a": "" });
  await drive.call("change_mod", { id, filename: "Zeta.jar", action: "disable" });
  await drive.call("change_mod", { id, filename: "gone.jar", action: "remove" });

  const { files, details } = await listing(drive, id);
  expect(files).toMatchObject([
    { filename: "Zeta.jar.disabled", enabled: false, project_id: "zeta", required_by: [] },
    { filename: "alpha.jar", enabled: true, dependency: false },
    { filename: "library.jar", required_by: ["Zeta.jar", "alpha.jar"], dependency: true, size: library.length },
    { filename: "own.jar", project_id: null, sha512: null },
  ]);
  expect(details[2]).toMatchObject({ name: "The Library", version: "1.0.0" });
  expect(details[3]).toMatchObject({ name: "own", file_key: expect.any(String) });
  expect(await drive.call("mods", { id })).toEqual(files);
  expect(await drive.call("mod_icons", { id, filenames: ["library.jar", "own.jar", "missing.jar"] })).toEqual({
    "library.jar": ICON_URL,
    "own.jar": null,
  });
  const identified = await drive.call("content_identity_files", { id, kind: "mod", filenames: ["own.jar", "no.jar"] });
  expect(identified).toEqual([{ ...files[3], sha512: sha512(modJar("own")) }]);
});

test("packs take their names from the catalogue, and may be folders", async ({ drive }) => {
  const instance = await createInstance(drive);
  const { id, directory } = instance;
  const bytes = zip({ "pack.mcmeta": "{}", "pack.png": ICON });
  placeContent(instance, { project: "leaves", path: "resourcepacks/leaves.zip", bytes });
  writeFiles(directory, {
    "resourcepacks/Unpacked.zip/pack.mcmeta": "{}",
    "resourcepacks/.hidden/pack.mcmeta": "{}",
    "resourcepacks/notes/todo.txt": "",
    "shaderpacks/Glow/shaders/a.fsh": "",
  });

  const kind = "resourcepack";
  expect(await listing(drive, id, { kind })).toMatchObject({
    files: [{ filename: "Unpacked.zip", is_directory: true }, { is_directory: false }],
    details: [{ file_key: null }, { name: "Release of leaves", version: "2.0" }],
  });
  expect(await drive.call("content_icons", { id, kind, filenames: ["leaves.zip"] })).toEqual({
    "leaves.zip": ICON_URL,
  });
  expect(await drive.call("content_count", { id })).toBe(3);
  expect(await drive.call("check_project_membership", { id, kind, projects: ["leaves"] })).toBe(true);
});

test("the modpack's files and the player's are described apart", async ({ drive }) => {
  const instance = await createInstance(drive);
  writeFiles(instance.directory, { "mods/Packed.jar.disabled": modJar("packed"), "mods/own.jar": modJar("own") });
  expect(await listing(drive, instance.id, { bundled: true })).toEqual({ files: [], details: [] });

  await linkToPack(drive, instance, ["mods/packed.jar"]);
  const { files, details } = await listing(drive, instance.id, { bundled: false });
  expect(files.map(({ bundled }) => bundled)).toEqual([true, false]);
  expect(names(details)).toEqual(["own.jar"]);
});

test("an archive is read again only when it changed, across restarts too", async ({ drive }) => {
  const { id, directory } = await createInstance(drive);
  const path = join(directory, "mods/a.jar");
  const write = (name: string, modified: number) => {
    writeFiles(directory, { "mods/a.jar": zip({ "fabric.mod.json": { content: `{"id":"${name}"}`, stored: true } }) });
    utimesSync(path, modified, modified);
  };
  write("old", 1000);
  const before = await listing(drive, id);

  write("new", 1000);
  await drive.restart();
  expect(await listing(drive, id)).toEqual(before);

  write("new", 2000);
  const { details } = await listing(drive, id);
  expect(details[0]?.name).toBe("new");
  expect(details[0]?.file_key).not.toBe(before.details[0]?.file_key);
});

test("no hostile archive and no odd name spoils a listing, its icons or its cache", async ({ drive, sandbox }) => {
  const { id, directory } = await createInstance(drive);
  const good = modJar("good", { icon: "icon.png" }, { "icon.png": ICON });
  const damaged = Array.from(good, (_, at) => [`mods/damaged-${at}.jar`, Buffer.from(good).fill(0xff, at, at + 1)]);
  writeFiles(directory, {
    ...Object.fromEntries(damaged),
    "mods/empty.jar": "",
    "mods/noise.jar": seededBytes("noise", 5000),
    "mods/cut.jar": good.subarray(0, -30),
    "mods/bomb.jar": zip({ "fabric.mod.json": { content: Buffer.alloc(20 << 20, " "), declaredSize: 10 } }),
    "mods/a:b\\c.jar": good,
  });
  writeFileSync(Buffer.from(join(directory, "mods/caf\xe9.jar"), "latin1"), good);
  await sandbox.run("mkfifo", [join(directory, "mods/pipe.jar")]);

  const { files, details } = await listing(drive, id);
  expect(files).toHaveLength(damaged.length + 7);
  expect(names(details)).toEqual(names(files));
  const filenames = ["a:b\\c.jar", "caf\ufffd.jar", "bomb.jar", "pipe.jar"];
  const icons = await drive.call<IconMap>("mod_icons", { id, filenames });
  expect(filenames.map((name) => icons[name])).toEqual([ICON_URL, ICON_URL, null, null]);
  const cache = join(sandbox.dataDir, "cache/mod-details-v2.json");
  await waitFor(() => existsSync(cache) && readFileSync(cache, "utf8").includes("noise.jar"), "the saved details");
});

test("a link is content only when it leads into the store", async ({ drive, sandbox }) => {
  const { id, directory } = await createInstance(drive);
  const bytes = modJar("linked");
  const object = `cache/content/sha512/${sha512(bytes).slice(0, 2)}/${sha512(bytes)}`;
  writeFiles(sandbox.dataDir, { [object]: bytes, "outside.jar": bytes });
  mkdirSync(join(directory, "mods"));
  symlinkSync(join(sandbox.dataDir, object), join(directory, "mods/inside.jar"));
  expect(await listing(drive, id)).toMatchObject({ files: [{ size: bytes.length }], details: [{ name: "linked" }] });

  symlinkSync(join(sandbox.dataDir, "outside.jar"), join(directory, "mods/outside.jar"));
  expect(await drive.failure("mods", { id })).toBe("Mod link points outside shared content storage");
  expect(await drive.call("mod_icons", { id, filenames: ["outside.jar"] })).toEqual({});
});

test("requests that are too large or name a path are refused", async ({ drive }) => {
  const { id } = await createInstance(drive);
  const many = Array.from({ length: 33 }, (_, index) => `${index}.jar`);
  for (const [command, args, failure] of [
    ["content_icons", { filenames: many }, "Too many mod icons requested"],
    ["content_icons", { filenames: ["../a.jar"] }, "Invalid mod filename"],
    ["content_icons", { filenames: ["c:a.jar"] }, "Invalid mod filename"],
    ["content_icons", { filenames: ["a.zip"] }, "Invalid mod filename"],
    ["content_identity_files", { filenames: many }, "Too many content identities requested"],
    ["check_project_membership", { projects: [] }, "Invalid project selection"],
    ["indexed_project_matches", { projects: many.slice(0, 9) }, "Invalid project selection"],
  ] as const) {
    expect(await drive.failure(command, { id, kind: "mod", ...args })).toBe(failure);
  }
});
