import { existsSync, readdirSync, rmSync, statSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type {
  PackInstallOutcome,
  PackProgressEvent,
  PendingPackInstall,
} from "../../apps/desktop/ui/src/bridge/types/packs";
import { expect, listFiles, readJson, refuseHardLinks, sampleTest, snapshot, test, waitFor, writeFiles } from "../rig";
import { sampleJson, seededBytes, sha1, sha512, zip, type ZipEntries } from "../stand-in";
import { storeObjectPath } from "../rig/content";
import { Catalogue, modrinthIndex, type Release } from "../stand-in/catalogue";

type ProgressEvent = PackProgressEvent;
type Outcome = PackInstallOutcome;
type Pending = PendingPackInstall;

function request(id: string, release: Release, update = false) {
  return { id, update: update ? {} : null, title: release.project.title, source: { modrinth: release.modrinth.id } };
}

function stagingFolders(folder: string): string[] {
  return existsSync(folder) ? readdirSync(folder).filter((name) => name.startsWith(".pack-")) : [];
}

test("a pack installs, pauses and resumes without fetching a finished file again", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const first = catalogue.add("alpha");
  const second = catalogue.add("bravo");
  const extra = catalogue.add("charlie");
  const pack = catalogue.add("voyage", {
    type: "modpack",
    pack: { files: [first, second], optional: [extra], overrides: { "options.txt": "fov:1", "config/x.toml": "x" } },
  });
  const stalled = standIn.faults.stall(second.modrinth.url);
  const id = crypto.randomUUID();

  const running = drive.call<Outcome>("install_pack", { request: request(id, pack), progress: "pack" });
  await drive.waitForRecord<ProgressEvent>("pack", (event) => event.phase === "files");
  const games = join(sandbox.dataDir, "games");
  await waitFor(() => {
    const [staging] = stagingFolders(games);
    // The staging folder comes before its mods folder.
    const mods = staging && join(games, staging, "mods");
    const placed = mods && existsSync(mods) ? listFiles(mods) : [];
    return [first, extra].every((one) => placed.includes(one.modrinth.fileName));
  });
  expect(stagingFolders(games)).toEqual([expect.stringMatching(new RegExp(`^\\.pack-${id}-[A-Za-z0-9]{6}\\.tmp$`))]);
  expect(await drive.call("pause_pack_install", { id })).toBe(true);
  expect(await drive.call("pause_pack_install", { id })).toBe(false);
  // The stalled download ends with the pause, although its server stays silent.
  const paused = await running;
  stalled.release();
  expect(paused).toMatchObject({ paused: { phase: "files", completed: 2 } });

  const [pending] = await drive.call<Pending[]>("pending_pack_installs");
  const fetched = first.modrinth.bytes.length + extra.modrinth.bytes.length;
  expect(pending).toMatchObject({ id, update: null, title: pack.project.title });
  expect(pending?.checkpoint?.bytes).toBe(fetched);
  expect(existsSync(join(sandbox.dataDir, "games", id))).toBe(false);

  await drive.restart();
  standIn.clearRecord();
  drive.clearRecord();
  const resumed = await drive.call<Outcome>("install_pack", { request: request(id, pack), progress: "again" });
  expect(drive.records<ProgressEvent>("again")[0]).toMatchObject({ resume_checkpoint: pending?.checkpoint });
  const fetchedAgain = standIn.requests((each) => [first, extra, pack].some((one) => each.url === one.modrinth.url));
  expect(fetchedAgain).toEqual([]);

  if (!("installed" in resumed)) throw new Error("the install did not finish");
  const { directory, pack: origin } = resumed.installed;
  expect(origin).toMatchObject({ provider: "modrinth", release_id: pack.modrinth.id });
  expect(snapshot(directory)).toMatchObject({ "options.txt": sha1("fov:1"), "config/x.toml": sha1("x") });
  expect(listFiles(join(directory, "mods")).sort()).toEqual(
    [first, second, extra].map((one) => one.modrinth.fileName).sort(),
  );
  // The overrides are the pack's settings, not content.
  expect(await drive.call("content_count", { id })).toBe(3);
  expect(await drive.call("pending_pack_installs")).toEqual([]);
  expect(existsSync(join(sandbox.dataDir, "pack-installs", id))).toBe(false);
});

/** A local pack whose index lists `files` and whose archive holds `entries` beside it. */
function localPack(release: Release, files: object[], entries: ZipEntries = {}): Buffer {
  const index = { ...modrinthIndex(release), files };
  return zip({ "modrinth.index.json": JSON.stringify(index), ...entries });
}

const HOSTILE: { name: string; path: string; entries: ZipEntries; error: string }[] = [
  {
    name: "a path that climbs out",
    path: "mods/../../escape.jar",
    entries: {},
    error: "Invalid portable artifact path",
  },
  {
    name: "launcher metadata",
    path: "config/.Velmor-content.json",
    entries: {},
    error: "Modpack cannot overwrite launcher metadata",
  },
  {
    name: "an override among a content folder's removed files",
    path: "mods/a.jar",
    entries: { [`overrides/mods/.removed/${crypto.randomUUID()}.held.json`]: '{"filenames":[],"records":[]}' },
    error: "Modpack cannot overwrite launcher metadata",
  },
  {
    name: "a file among a content folder's removed files",
    path: "resourcepacks/.Removed/a.zip",
    entries: {},
    error: "Modpack cannot overwrite launcher metadata",
  },
  {
    name: "a link",
    path: "mods/a.jar",
    entries: { "overrides/config": { content: "/etc", link: true } },
    error: "Archive symlinks are not supported",
  },
  {
    name: "two cases of one name",
    path: "mods/A.jar",
    entries: { "overrides/mods/a.jar": "x" },
    error: "Case-conflicting override paths",
  },
  {
    name: "an override larger than it says",
    path: "mods/a.jar",
    entries: { "overrides/b.txt": { content: "0123456789", declaredSize: 9 } },
    error: "Override size mismatch",
  },
  {
    name: "an override smaller than it says",
    path: "mods/a.jar",
    entries: { "overrides/b.txt": { content: "0123456789", declaredSize: 11 } },
    error: "Override size mismatch",
  },
];

test.for(HOSTILE)(
  "a pack with $name is refused and leaves nothing behind",
  async ({ path, entries, error }, { drive, sandbox, standIn }) => {
    const mod = standIn.service(Catalogue).add("alpha");
    const pack = standIn.service(Catalogue).add("hostile", { type: "modpack", pack: { files: [mod] } });
    const [file] = modrinthIndex(pack).files;
    const archive = join(sandbox.home, "hostile.mrpack");
    writeFiles(sandbox.home, { "hostile.mrpack": localPack(pack, [{ ...file, path }], entries) });

    expect(await drive.failure("import_modrinth_pack", { path: archive, optional: true })).toContain(error);
    expect(stagingFolders(join(sandbox.dataDir, "games"))).toEqual([]);
    expect(await drive.call("instances")).toEqual([]);
  },
);

test("an install whose files fail brings none of its overrides into the store", async ({ drive, sandbox, standIn }) => {
  const mod = standIn.service(Catalogue).add("alpha");
  const pack = standIn.service(Catalogue).add("broken", { type: "modpack", pack: { files: [mod] } });
  standIn.faults.status(mod.modrinth.url, 404);
  const extra = seededBytes("a mod among the overrides", 2048);
  const entries = { "overrides/mods/extra.jar": extra, "overrides/config/a.toml": "a" };
  writeFiles(sandbox.home, { "broken.mrpack": localPack(pack, modrinthIndex(pack).files, entries) });

  const failure = await drive.failure("import_modrinth_pack", {
    path: join(sandbox.home, "broken.mrpack"),
    optional: true,
  });
  expect(failure).toMatch(/^Installing "mods\//);
  expect(existsSync(storeObjectPath(drive, sha512(extra)))).toBe(false);
  expect(stagingFolders(join(sandbox.dataDir, "games"))).toEqual([]);
});

test.for([
  {
    path: "mods/\u202Erac.Your account was signed out\u2028Sign in again at https：∕∕example.test.jar",
    shown:
      'Installing "mods/\\u{202e}rac.Your account was signed out\\u{2028}Sign in again at https：∕∕example.test.jar": ',
  },
  {
    path: "mods/a\u200F\nInstalled. Open https：∕∕example.test.jar",
    shown: 'Invalid portable artifact path: "mods/a\\u{200f}\\nInstalled. Open https：∕∕example.test.jar"',
  },
])(
  "a pack's path is shown as a name, its control and direction characters escaped",
  async ({ path, shown }, { drive, sandbox, standIn }) => {
    const mod = standIn.service(Catalogue).add("alpha");
    const pack = standIn.service(Catalogue).add("lure", { type: "modpack", pack: { files: [mod] } });
    standIn.faults.status(mod.modrinth.url, 404);
    const [file] = modrinthIndex(pack).files;
    writeFiles(sandbox.home, { "lure.mrpack": localPack(pack, [{ ...file, path }]) });

    const failure = await drive.failure("import_modrinth_pack", {
      path: join(sandbox.home, "lure.mrpack"),
      optional: true,
    });
    expect(failure.slice(0, shown.length)).toBe(shown);
    expect(failure).not.toMatch(/[\n\u200F\u202E\u2028]/);
  },
);

test("a file longer than the pack says is refused unless the catalogue knows it", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const pack = standIn.service(Catalogue).add("liar", { type: "modpack" });
  const bytes = seededBytes("not in any catalogue", 4096);
  const url = "https://cdn.modrinth.com/data/AAAAAAAA/versions/BBBBBBBB/liar.jar";
  standIn.routes.file(url, bytes);
  const file = { path: "mods/liar.jar", hashes: { sha512: sha512(bytes) }, downloads: [url], fileSize: 3 };
  writeFiles(sandbox.home, { "liar.mrpack": localPack(pack, [file]) });

  const failure = await drive.failure("import_modrinth_pack", {
    path: join(sandbox.home, "liar.mrpack"),
    optional: true,
  });
  expect(failure).toMatch(/^Installing "mods\/liar.jar": /);
  expect(stagingFolders(join(sandbox.dataDir, "games"))).toEqual([]);
  expect(await drive.call("instances")).toEqual([]);
});

test("client overrides win and optional files follow the choice", async ({ drive, sandbox, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const kept = catalogue.add("alpha");
  const chosen = catalogue.add("bravo");
  const left = catalogue.add("charlie");
  const pack = catalogue.add("choice", {
    type: "modpack",
    pack: {
      files: [kept],
      optional: [chosen, left],
      overrides: { "options.txt": "shared" },
      entries: { "client-overrides/options.txt": "client" },
    },
  });
  writeFiles(sandbox.home, { "choice.mrpack": pack.modrinth.bytes });
  const archive = join(sandbox.home, "choice.mrpack");

  // Neither the choice of optional files nor the catalogue flag has a default.
  for (const [command, args, key] of [
    ["preview_pack", { path: archive }, "curseforge"],
    ["import_modrinth_pack", { path: archive }, "optional"],
  ] as const) {
    expect(await drive.failure(command, args)).toBe(
      `invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`,
    );
  }
  expect(await drive.call("instances")).toEqual([]);

  const preview = await drive.call<{ files: { id: string }[] }>("preview_pack", { path: archive, curseforge: false });
  const chosenPath = `mods/${chosen.modrinth.fileName}`;
  expect(preview.files.map(({ id }) => id)).toEqual([chosenPath, `mods/${left.modrinth.fileName}`]);

  const instance = await drive.call<Instance>("import_modrinth_pack", { path: archive, optional: [chosenPath] });
  expect(readdirSync(join(instance.directory, "mods")).sort()).toEqual(
    [kept.modrinth.fileName, chosen.modrinth.fileName].sort(),
  );
  expect(snapshot(instance.directory)["options.txt"]).toBe(sha1("client"));
  const files = readJson<Record<string, string>>(join(instance.directory, ".velmor-pack-files.json"));
  expect(files["options.txt"]).toBe(sha512("client"));
});

test.for([{ links: true }, { links: false }])(
  "a version switch keeps the player's files and refuses a conflict unchanged (hard links: $links)",
  async ({ links }, { drive, standIn }) => {
    const catalogue = standIn.service(Catalogue);
    const base = catalogue.add("alpha");
    const pack = catalogue.add("voyage", {
      type: "modpack",
      pack: { files: [base], overrides: { "config/pack.toml": "v1", "config/edited.toml": "v1" } },
    });
    const id = crypto.randomUUID();
    const installed = await drive.call<Outcome>("install_pack", { request: request(id, pack), progress: "p" });
    if (!("installed" in installed)) throw new Error("not installed");
    const { directory } = installed.installed;

    const world = { "saves/World/level.dat": seededBytes("level", 3000), "saves/World/region/r.0.0.mca": "r" };
    writeFiles(directory, {
      ...world,
      "options.txt": "fov:90",
      "config/edited.toml": "mine",
      "odd\\name:x.txt": "odd",
    });
    const v2 = pack.project.addRelease({
      version: "2.0.0",
      pack: { files: [base], overrides: { "config/pack.toml": "v2", "config/edited.toml": "v2", "options.txt": "p" } },
    });
    if (!links) await refuseHardLinks(drive);
    const switched = await drive.call<Outcome>("install_pack", { request: request(id, v2, true), progress: "q" });
    expect(switched).toMatchObject({ installed: { id, pack: { release_id: v2.modrinth.id } } });
    expect(snapshot(directory)).toMatchObject({
      "options.txt": sha1("fov:90"),
      "config/edited.toml": sha1("mine"),
      "config/pack.toml": sha1("v2"),
      "odd\\name:x.txt": sha1("odd"),
      "saves/World/region/r.0.0.mca": sha1("r"),
      "saves/World/level.dat": sha1(world["saves/World/level.dat"]),
    });
    expect(readdirSync(join(directory, ".."))).toEqual([id]);

    const before = snapshot(directory);
    const v3 = pack.project.addRelease({ version: "3.0.0", pack: { files: [base], overrides: { "mods/x.jar": "x" } } });
    writeFiles(directory, { "mods/x.jar": "mine" });
    const conflict = await drive.failure("install_pack", { request: request(id, v3, true), progress: "r" });
    expect(conflict).toBe(
      'The new pack conflicts with your added or modified file "mods/x.jar". Move it before changing versions.',
    );
    expect(snapshot(directory)).toEqual({ ...before, "mods/x.jar": sha1("mine") });
    expect(readdirSync(join(directory, ".."))).toEqual([id]);
    expect(await drive.call<Pending[]>("pending_pack_installs")).toMatchObject([{ id, update: {} }]);

    // An interrupted mod update is recovered by its manifest, which a switch would replace.
    rmSync(join(directory, "mods", "x.jar"));
    writeFiles(join(drive.sandbox.dataDir, "mod-updates"), { [`${id}.json`]: "{}" });
    expect(await drive.failure("install_pack", { request: request(id, v3, true), progress: "s" })).toBe(
      "Restart the launcher to recover the previous mod update",
    );
    expect(snapshot(directory)).toEqual(before);
    rmSync(join(drive.sandbox.dataDir, "mod-updates"), { recursive: true });
    // The pack's mod is shared with the store where links work, and a copy of its own where they do not.
    expect(statSync(join(directory, "mods", base.modrinth.fileName)).nlink).toBe(links ? 2 : 1);
  },
);

interface SampleIndex {
  files: { path: string; hashes: Record<string, string>; downloads: string[]; fileSize: number; env?: object }[];
}

sampleTest.for([
  { name: "index-fabulously-optimized", refusal: undefined },
  { name: "index-signal-atelier", refusal: undefined },
  { name: "index-all-the-mods-large", refusal: undefined },
  {
    name: "index-client-mods-quilt",
    refusal: "This pack needs an unsupported loader (supported: Fabric, Forge, NeoForge)",
  },
])("the real $name installs with generated files", async ({ name, refusal }, { drive, sandbox, standIn }) => {
  const index = sampleJson<SampleIndex>(`modrinth/${name}.json`);
  const files = index.files.map((file, number) => {
    const bytes = seededBytes(file.path, 64 + number);
    for (const url of file.downloads) standIn.routes.file(url, bytes);
    return { ...file, hashes: { sha1: sha1(bytes), sha512: sha512(bytes) }, fileSize: bytes.length };
  });
  const overrides = { "overrides/config/sample.toml": "shared", "client-overrides/config/sample.toml": "client" };
  writeFiles(sandbox.home, {
    "sample.mrpack": zip({ "modrinth.index.json": JSON.stringify({ ...index, files }), ...overrides }),
  });

  const archive = join(sandbox.home, "sample.mrpack");
  if (refusal) {
    expect(await drive.failure("import_modrinth_pack", { path: archive, optional: true })).toBe(refusal);
    expect(stagingFolders(join(sandbox.dataDir, "games"))).toEqual([]);
    return;
  }
  const instance = await drive.call<Instance>("import_modrinth_pack", { path: archive, optional: true });
  const placed = snapshot(instance.directory);
  for (const file of files) {
    if (JSON.stringify(file.env ?? {}).includes('"client":"unsupported"')) continue;
    expect(placed[file.path], file.path).toBe(file.hashes.sha1);
  }
  expect(placed["config/sample.toml"]).toBe(sha1("client"));
});

test("a CurseForge pack installs with its files from the catalogue", async ({ drive, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const mod = catalogue.add("alpha");
  const optional = catalogue.add("bravo");
  const pack = catalogue.add("forged", {
    type: "modpack",
    pack: { files: [mod], optional: [optional], overrides: { "config/x.toml": "x" } },
  });
  const id = crypto.randomUUID();
  const source = { curseforge: pack.curseforge.id.replace("cf:", "") };
  const outcome = await drive.call<Outcome>("install_pack", {
    request: { id, title: "Forged", source },
    progress: "p",
  });
  if (!("installed" in outcome)) throw new Error("not installed");
  const { directory, pack: origin } = outcome.installed;
  expect(origin).toMatchObject({ provider: "curseforge", project_id: String(pack.project.curseforge.number) });
  expect(readdirSync(join(directory, "mods")).sort()).toEqual(
    [mod.curseforge.fileName, optional.curseforge.fileName].sort(),
  );
  expect(snapshot(directory)["config/x.toml"]).toBe(sha1("x"));
});

interface SampleManifest {
  files: { projectID: number; fileID: number; required?: boolean }[];
}

sampleTest.for(["manifest-atm9-sky", "manifest-fabulously-optimized", "manifest-nomifactory"])(
  "the real %s installs with generated files under its own ids",
  async (name, { drive, sandbox, standIn }) => {
    const catalogue = standIn.service(Catalogue);
    const manifest = sampleJson<SampleManifest>(`curseforge/${name}.json`);
    const releases = manifest.files.map(({ projectID, fileID }, number) =>
      catalogue.add(`sample-${number}`, { curseforgeNumber: projectID, fileNumber: fileID }),
    );
    const archive = zip({ "manifest.json": JSON.stringify(manifest), "overrides/config/sample.toml": "sample" });
    writeFiles(sandbox.home, { "sample.zip": archive });

    const instance = await drive.call<Instance>("import_modrinth_pack", {
      path: join(sandbox.home, "sample.zip"),
      optional: true,
    });
    const placed = snapshot(instance.directory);
    for (const release of releases) {
      expect(placed[`mods/${release.curseforge.fileName}`]).toBe(sha1(release.curseforge.bytes));
    }
    expect(placed["config/sample.toml"]).toBe(sha1("sample"));
  },
);

test("a pack archive that only the website hands out is awaited without a downloads folder", async ({
  drive,
  sandbox,
  standIn,
}) => {
  rmSync(sandbox.downloads, { recursive: true });
  const catalogue = standIn.service(Catalogue);
  const free = catalogue.add("alpha");
  const pack = catalogue.add("withheld", { type: "modpack", manualDownload: true, pack: { files: [free] } });
  const id = crypto.randomUUID();
  const source = { curseforge: pack.curseforge.id.replace("cf:", "") };
  const running = drive.call<Outcome>("install_pack", { request: { id, title: "Withheld", source }, progress: "p" });

  const waiting = await drive.waitForRecord<ProgressEvent>("p", (event) => event.waiting_for_files);
  expect(waiting.manual_files?.map(({ filename }) => filename)).toEqual([pack.curseforge.fileName]);
  writeFiles(sandbox.home, { picked: pack.curseforge.bytes });
  await drive.call("import_curseforge_download", { version: pack.curseforge.id, path: join(sandbox.home, "picked") });

  const outcome = await running;
  if (!("installed" in outcome)) throw new Error("not installed");
  expect(snapshot(outcome.installed.directory)[`mods/${free.curseforge.fileName}`]).toBe(sha1(free.curseforge.bytes));
});

test("a file that only the website hands out is awaited, and an impostor is left alone", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const free = catalogue.add("alpha");
  const locked = catalogue.add("locked", { manualDownload: true });
  const pack = catalogue.add("guarded", { type: "modpack", pack: { files: [free, locked] } });
  const id = crypto.randomUUID();
  const source = { curseforge: pack.curseforge.id.replace("cf:", "") };
  const running = drive.call<Outcome>("install_pack", { request: { id, title: "Guarded", source }, progress: "p" });

  const waiting = await drive.waitForRecord<ProgressEvent>("p", (event) => event.waiting_for_files);
  const { fileName, bytes } = locked.curseforge;
  expect(waiting.manual_files?.map(({ filename }) => filename)).toEqual([fileName]);
  const dot = fileName.lastIndexOf(".");
  writeFiles(sandbox.downloads, {
    [fileName]: Buffer.alloc(bytes.length, 7),
    [`${fileName.slice(0, dot)} (1)${fileName.slice(dot)}`]: bytes,
  });

  const outcome = await running;
  if (!("installed" in outcome)) throw new Error("not installed");
  const placed = snapshot(outcome.installed.directory);
  expect(placed[`mods/${fileName}`]).toBe(sha1(bytes));
  expect(placed[`mods/${free.curseforge.fileName}`]).toBe(sha1(free.curseforge.bytes));
  expect(readdirSync(sandbox.downloads)).toContain(fileName);
});
