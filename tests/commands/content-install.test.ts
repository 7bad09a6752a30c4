import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import {
  createInstance,
  expect,
  listFiles,
  readJson,
  sampleTest,
  signIn,
  sweep,
  test,
  writeFiles,
  type Drive,
} from "../rig";
import { MANIFEST } from "../rig/content";
import { prepare, prepareFailure } from "../rig/installing";
import {
  bytes,
  CURSEFORGE_KEY,
  hosts,
  png,
  redirect,
  sample,
  sampleNames,
  sha512,
  zip,
  type StandIn,
} from "../stand-in";
import { Catalogue, type Provider, type PublishedFile, type ReleaseOptions } from "../stand-in/catalogue";

interface Record {
  path: string;
  dependency: boolean;
  kept: boolean;
  sha512: string;
  storage: string;
  version: { id: string; project_id: string };
}

async function fabricInstance(drive: Drive, changes: Partial<Instance> = {}): Promise<Instance> {
  const instance = await createInstance(drive, crypto.randomUUID());
  const loader = { kind: "fabric", version: "0.16.10" };
  return drive.call<Instance>("save_instance", { instance: { ...instance, loader, ...changes } });
}

const install = (drive: Drive, { id }: Instance, version: string, provider: Provider = "modrinth") =>
  drive.call<number>("install_content", { id, kind: "mod", version, curseforge: provider === "curseforge" });
const installFailure = (drive: Drive, { id }: Instance, version: string, provider: Provider, projects?: string[]) =>
  drive.failure("install_content", { id, kind: "mod", version, curseforge: provider === "curseforge", projects });

const manifest = ({ directory }: Instance) => readJson<Record[]>(join(directory, MANIFEST));
const mods = ({ directory }: Instance) => {
  try {
    return readdirSync(join(directory, "mods")).sort();
  } catch {
    return [];
  }
};

test.for<Provider>(["modrinth", "curseforge"])(
  "from %s, a mod and its dependency are linked from the store once, with their flags and provenance",
  async (provider, { drive, standIn, sandbox }) => {
    const catalogue = standIn.service(Catalogue);
    const library = catalogue.add("library");
    const mod = catalogue.add("mod", { requires: [library.project] });
    const [first, second] = [await fabricInstance(drive), await fabricInstance(drive)];
    const files = hosts[provider === "modrinth" ? "modrinth_cdn" : "curseforge_media_files"];

    expect(await install(drive, first, mod[provider].id, provider)).toBe(2);
    expect(mods(first)).toEqual([library[provider].fileName, mod[provider].fileName].sort());
    expect(
      manifest(first).map(({ path, dependency, storage, version }) => [path, dependency, storage, version.id]),
    ).toEqual(
      expect.arrayContaining([
        [`mods/${mod[provider].fileName}`, false, "hardlink", mod[provider].id],
        [`mods/${library[provider].fileName}`, true, "hardlink", library[provider].id],
      ]),
    );
    expect(standIn.requests((request) => request.host === files)).toHaveLength(2);
    const sourceFolder = join(sandbox.dataDir, "cache/content/mod-sources");
    const sources = listFiles(sourceFolder);
    expect(sources.map((name) => basename(name)).toSorted()).toEqual(
      [library[provider].sha512, mod[provider].sha512].toSorted(),
    );
    const source = readFileSync(
      join(
        sourceFolder,
        sources.find((name) => name.endsWith(mod[provider].sha512))!,
      ),
      "utf8",
    );
    expect(source).toContain(mod[provider].id.replace("cf:", ""));

    expect(await install(drive, second, mod[provider].id, provider)).toBe(2);
    expect(standIn.requests((request) => request.host === files)).toHaveLength(2);
    for (const name of mods(first)) {
      const [one, other] = [
        statSync(join(first.directory, "mods", name)),
        statSync(join(second.directory, "mods", name)),
      ];
      expect(one.ino).toBe(other.ino);
      expect(one.nlink).toBeGreaterThanOrEqual(3);
    }
    expect(readFileSync(join(second.directory, "mods", mod[provider].fileName))).toEqual(mod[provider].bytes);

    const before = manifest(second);
    expect(await install(drive, second, mod[provider].id, provider)).toBe(0);
    expect(await installFailure(drive, second, mod[provider].id, provider, [mod[provider].projectId])).toBe(
      `This project is already installed in ${second.name}.`,
    );
    expect(manifest(second)).toEqual(before);
  },
);

test("on another file system the store's file is copied", async ({ drive, standIn }) => {
  const mod = standIn.service(Catalogue).add("mod");
  const elsewhere = mkdtempSync("/dev/shm/velmor-");
  try {
    const instance = await fabricInstance(drive, { directory: join(elsewhere, "game") });
    expect(await install(drive, instance, mod.modrinth.id)).toBe(1);
    const file = join(instance.directory, "mods", mod.modrinth.fileName);
    expect(statSync(file).nlink).toBe(1);
    expect(readFileSync(file)).toEqual(mod.modrinth.bytes);
    expect(manifest(instance).map(({ storage }) => storage)).toEqual(["copy"]);
  } finally {
    rmSync(elsewhere, { recursive: true, force: true });
  }
});

test("overlapping installs download each file once, and never more than six at a time", async ({ drive, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const libraries = Array.from({ length: 9 }, (_, n) => catalogue.add(`part-${n}`).project);
  const mod = catalogue.add("machine", { requires: libraries });
  const instances = [await fabricInstance(drive), await fabricInstance(drive)];
  const cdn = (request: { host: string }) => request.host === hosts.modrinth_cdn;

  const stall = standIn.faults.stall(cdn);
  const installs = instances.map((instance) => install(drive, instance, mod.modrinth.id));
  await stall.reached(6);
  stall.release();
  expect(await Promise.all(installs)).toEqual([10, 10]);
  expect(standIn.requests(cdn)).toHaveLength(10);
  expect(standIn.peakConcurrency(cdn)).toBe(6);
  expect(mods(instances[1]!)).toEqual(mods(instances[0]!));
});

type Mishap = (standIn: StandIn, file: PublishedFile) => unknown;
const FOREIGN = "files.example.org";
/** Where the bytes come from: CurseForge's first address only redirects. */
const served = ({ url }: PublishedFile) => url.replace(hosts.curseforge_edge, hosts.curseforge_media_files);

test.for<[string, Provider, ReleaseOptions, Mishap, string]>([
  ["a wrong digest", "modrinth", {}, (standIn, file) => standIn.faults.corrupt(file.url), "SHA-512 mismatch"],
  ["a wrong digest", "curseforge", {}, (standIn, file) => standIn.faults.corrupt(served(file)), "SHA-1 mismatch"],
  [
    "an oversized body",
    "modrinth",
    {},
    (standIn, file) => standIn.faults.reply(file.url, bytes(Buffer.concat([file.bytes, Buffer.alloc(1)]))),
    "size",
  ],
  [
    "an oversized body",
    "curseforge",
    {},
    (standIn, file) => standIn.faults.reply(served(file), bytes(Buffer.concat([file.bytes, Buffer.alloc(1)]))),
    "size",
  ],
  [
    "a redirect to another host",
    "modrinth",
    {},
    (standIn, file) => {
      standIn.routes.get(FOREIGN, "/mod.jar", () => bytes("from somebody else"));
      return standIn.faults.redirect(file.url, `https://${FOREIGN}/mod.jar`);
    },
    "Content size mismatch",
  ],
  [
    "a redirect to another host",
    "curseforge",
    {},
    (standIn, file) => standIn.faults.redirect(file.url, `https://${FOREIGN}/mod.jar`),
    "Unsupported CurseForge download host",
  ],
  [
    "a name that climbs out",
    "modrinth",
    { fileName: "../mod.jar" },
    () => undefined,
    "Version does not contain a primary .jar file",
  ],
  ["a name that climbs out", "curseforge", { fileName: "../mod.jar" }, () => undefined, "Invalid CurseForge filename"],
])("%s from %s publishes nothing", async ([, provider, options, mishap, failure], { drive, standIn, sandbox }) => {
  const library = standIn.service(Catalogue).add("library");
  const mod = standIn.service(Catalogue).add("mod", { requires: [library.project], ...options });
  const instance = await fabricInstance(drive);
  mishap(standIn, mod[provider]);

  expect(await installFailure(drive, instance, mod[provider].id, provider)).toContain(failure);
  expect(mods(instance)).toEqual([]);
  expect(existsSync(join(instance.directory, MANIFEST))).toBe(false);
  expect(standIn.requests((request) => request.host === FOREIGN).length).toBeLessThanOrEqual(
    provider === "modrinth" ? 1 : 0,
  );
  const store = join(sandbox.dataDir, "cache/content/sha512");
  const stored = existsSync(store) ? listFiles(store) : [];
  expect(stored.length).toBeLessThanOrEqual(1);
  for (const name of stored) expect(basename(name)).toBe(library[provider].sha512);
});

test("a CurseForge file without an address is fetched by hand: a wrong pick is refused, the right one installs", async ({
  drive,
  standIn,
  sandbox,
}) => {
  const catalogue = standIn.service(Catalogue);
  const library = catalogue.add("library", { manualDownload: true });
  const mod = catalogue.add("mod", { requires: [library.project] });
  const instance = await fabricInstance(drive);
  const args = { id: instance.id, kind: "mod", version: mod.curseforge.id };

  const failure = await installFailure(drive, instance, mod.curseforge.id, "curseforge");
  expect(failure).toContain(`${library.curseforge.fileName} requires a manual download from CurseForge`);
  expect(mods(instance)).toEqual([]);
  const wanted = await drive.call<{ id: string; filename: string; url: string; verified: boolean }[]>(
    "content_requirements",
    args,
  );
  expect(wanted).toEqual([
    expect.objectContaining({ id: library.curseforge.id, filename: library.curseforge.fileName, verified: false }),
  ]);
  expect(wanted[0]!.url).toMatch(
    new RegExp(`^https://${hosts.curseforge_website}/minecraft/.*/download/${library.number}$`),
  );

  const picked = join(sandbox.downloads, library.curseforge.fileName);
  writeFileSync(picked, mod.curseforge.bytes);
  expect(await drive.failure("import_curseforge_download", { version: library.curseforge.id, path: picked })).toBe(
    "Selected file does not match the required CurseForge download",
  );
  expect(await drive.call("content_requirements", args)).toEqual(wanted);
  writeFileSync(picked, library.curseforge.bytes);
  await drive.call("import_curseforge_download", { version: library.curseforge.id, path: picked });
  expect(await drive.call("content_requirements", args)).toEqual([]);

  expect(await install(drive, instance, mod.curseforge.id, "curseforge")).toBe(2);
  expect(readFileSync(join(instance.directory, "mods", library.curseforge.fileName))).toEqual(library.curseforge.bytes);
});

test("an edited mod stops the launch, and one that the player deleted does not", async ({ drive, standIn }) => {
  const mod = standIn.service(Catalogue).add("mod");
  const instance = await fabricInstance(drive);
  await install(drive, instance, mod.modrinth.id);
  const file = join(instance.directory, "mods", mod.modrinth.fileName);

  await prepare(drive, instance);
  writeFileSync(file, "edited by hand");
  expect(await prepareFailure(drive, instance)).toBe(
    `"mods/${mod.modrinth.fileName}" was modified; remove and reinstall this mod`,
  );
  expect(readFileSync(file, "utf8")).toBe("edited by hand");
  rmSync(file);
  await prepare(drive, instance);
});

test("an instance is offered only the versions that it can use", async ({ drive, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const mod = catalogue.addProject("chooser");
  const fits = mod.addRelease({ version: "1.0.0" });
  mod.addRelease({ version: "1.1.0", games: ["1.21"] });
  mod.addRelease({ version: "1.2.0", loaders: ["forge"] });
  const forServers = mod.addRelease({ version: "1.3.0", modrinthFields: { environment: "server_only" } });
  const newer = mod.addRelease({ version: "1.4.0", games: ["1.21", "1.21.1"] });
  const pack = catalogue.addProject("tint", { type: "resourcepack" });
  pack.addRelease({ version: "1", fileName: "tint.jar" });
  const zipped = pack.addRelease({ version: "2" });
  const data = catalogue.addProject("loot", { type: "datapack" });
  const unmarked = data.addRelease({ version: "1", loaders: ["fabric"] });
  const packed = data.addRelease({ version: "2" });

  const vanilla = await createInstance(drive);
  const modded = await fabricInstance(drive);
  const versions = (instance: Instance, kind: string, project: string, curseforge = false) =>
    drive.call<{ id: string }[]>("content_versions", { id: instance.id, kind, project, curseforge });
  const ids = async (...args: Parameters<typeof versions>) => (await versions(...args)).map(({ id }) => id);

  expect(await ids(modded, "mod", mod.modrinth.id)).toEqual([newer.modrinth.id, fits.modrinth.id]);
  expect(await ids(modded, "mod", mod.curseforge.id, true)).toEqual([
    newer.curseforge.id,
    forServers.curseforge.id,
    fits.curseforge.id,
  ]);
  expect(await ids(vanilla, "resourcepack", pack.modrinth.id)).toEqual([zipped.modrinth.id]);
  expect(await ids(vanilla, "datapack", data.modrinth.id)).toEqual([packed.modrinth.id]);
  expect(await ids(vanilla, "datapack", data.curseforge.id, true)).toEqual([
    packed.curseforge.id,
    unmarked.curseforge.id,
  ]);

  const asked = standIn.requests().length;
  expect(
    await drive.failure("content_versions", {
      id: vanilla.id,
      kind: "mod",
      project: mod.modrinth.id,
      curseforge: false,
    }),
  ).toBe("Select and save a mod loader before installing mods");
  const unknown = { id: crypto.randomUUID(), kind: "mod", project: mod.modrinth.id, curseforge: false };
  expect(await drive.failure("content_versions", unknown)).toBe("Instance not found");
  expect(standIn.requests()).toHaveLength(asked);
});

test("a file is imported into the store, and once it is known it is not installed again", async ({
  drive,
  standIn,
  sandbox,
}) => {
  const mod = standIn.service(Catalogue).add("known");
  const instance = await fabricInstance(drive);
  const { id, directory } = instance;
  const pick = (name: string, content: Buffer | string) => {
    const path = join(sandbox.downloads, name);
    writeFileSync(path, content);
    return path;
  };

  await drive.call("import_mod", { id, path: pick("Own Mod.jar", mod.modrinth.bytes) });
  expect(mods(instance)).toEqual(["Own Mod.jar"]);
  expect(statSync(join(directory, "mods/Own Mod.jar")).nlink).toBe(2);
  const failure = await installFailure(drive, instance, mod.modrinth.id, "modrinth", [mod.modrinth.projectId]);
  expect(failure).toBe(`This project is already installed in ${instance.name}.`);

  await drive.call("change_mod", { id, filename: "Own Mod.jar", action: "disable" });
  for (const [kind, path, refusal] of [
    [
      "mod",
      pick("Own Mod.jar", "other bytes"),
      `A mod of that name, ${join(directory, "mods/Own Mod.jar.disabled")}, is in the way. Move or rename it, then try again`,
    ],
    ["mod", pick("notes.zip", "text"), "Choose a .jar file"],
    ["mod", sandbox.downloads, "Choose a .jar file"],
    ["resourcepack", pick("tint.jar", "text"), "Choose a .zip file"],
    ["resourcepack", pick("tint.zip", "not an archive"), "Invalid content archive"],
    ["resourcepack", pick("loose.zip", zip({ "assets/a.png": "" })), "Pack is missing pack.mcmeta at its root"],
    ["shader", pick("glow.zip", zip({ "pack.mcmeta": "{}" })), "Shader pack is missing its shaders folder"],
  ] as const) {
    expect(await drive.failure("import_content", { id, kind, path })).toContain(refusal);
  }
  expect(mods(instance)).toEqual(["Own Mod.jar.disabled"]);
  for (const folder of ["resourcepacks", "shaderpacks"]) expect(readdirSync(join(directory, folder))).toEqual([]);

  await drive.call("import_content", { id, kind: "shader", path: pick("glow.zip", zip({ "shaders/a.fsh": "" })) });
  expect(readdirSync(join(directory, "shaderpacks"))).toEqual(["glow.zip"]);
  expect(
    await drive.failure("import_content", { id, kind: "shader", path: pick("glow.zip", zip({ "shaders/b.fsh": "" })) }),
  ).toBe(
    `A shader pack of that name, ${join(directory, "shaderpacks/glow.zip")}, is in the way. Move or rename it, then try again`,
  );
});

test("a plan is asked for once while the instance's content stays as it was", async ({ drive, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const library = catalogue.add("library");
  const mod = catalogue.add("mod", { requires: [library.project] });
  const instance = await fabricInstance(drive);
  const plan = () =>
    drive.call<{ id: string }[]>("content_install_plan", {
      id: instance.id,
      kind: "mod",
      version: mod.modrinth.id,
      curseforge: false,
    });
  const api = (request: { host: string }) => request.host === hosts.modrinth_api;

  expect(await plan()).toEqual([
    expect.objectContaining({ id: library.modrinth.id, project_id: library.modrinth.projectId }),
  ]);
  const asked = standIn.requests(api).length;
  await plan();
  expect(standIn.requests(api)).toHaveLength(asked);

  // A disabled file is no part of what the plan depends on; an enabled one is.
  writeFiles(instance.directory, { "mods/own.jar.disabled": "by hand" });
  await plan();
  expect(standIn.requests(api)).toHaveLength(asked);
  writeFiles(instance.directory, { "mods/own.jar": "by hand" });
  await plan();
  expect(standIn.requests(api).length).toBeGreaterThan(asked);
});

test("a selection of more than eight projects is refused before anything is asked", async ({ drive, standIn }) => {
  const mod = standIn.service(Catalogue).add("mod");
  const instance = await fabricInstance(drive);
  const projects = Array.from({ length: 9 }, (_, n) => `project${n}`);
  const asked = standIn.requests().length;
  expect(await installFailure(drive, instance, mod.modrinth.id, "modrinth", projects)).toBe(
    "Invalid project selection",
  );
  expect(standIn.requests()).toHaveLength(asked);
  const args = { id: instance.id, kind: "mod", version: mod.modrinth.id, curseforge: false, projects: null };
  expect(await drive.call("install_content", args)).toBe(1);
  expect(await drive.call("install_modrinth_mod", { id: instance.id, version: mod.modrinth.id })).toBe(0);
});

sampleTest("the published pack descriptions make packs that import and list", async ({ drive, sandbox }) => {
  const instance = await createInstance(drive);
  const names = sampleNames("mod-metadata", /\.pack\.mcmeta$/);
  for (const name of names) {
    const path = join(sandbox.downloads, `${basename(name, ".pack.mcmeta")}.zip`);
    writeFileSync(path, zip({ "pack.mcmeta": sample(name), "pack.png": png(4, 4, () => [0, 90, 200, 255]) }));
    await drive.call("import_content", { id: instance.id, kind: "resourcepack", path });
  }
  const listing = await drive.call<{ files: unknown[]; details: unknown[] }>("content_listing", {
    id: instance.id,
    kind: "resourcepack",
  });
  expect(listing.files).toHaveLength(names.length);
  expect(listing.details).toHaveLength(names.length);
});

test("an install that is killed at any step leaves whole files and a true manifest, and can be repeated", async ({
  drive,
  standIn,
  sandbox,
}) => {
  const catalogue = standIn.service(Catalogue);
  const first = catalogue.add("first");
  const library = catalogue.add("library");
  const mod = catalogue.add("mod", { requires: [library.project] });
  const instance = await fabricInstance(drive);
  await install(drive, instance, first.modrinth.id);
  const published = new Map([first, library, mod].map(({ modrinth }) => [modrinth.fileName, modrinth.bytes]));
  const store = join(sandbox.dataDir, "cache/content/sha512");

  const steps = await sweep(drive, {
    work: () => install(drive, instance, mod.modrinth.id),
    check: async ({ struck }) => {
      for (const name of mods(instance))
        expect(readFileSync(join(instance.directory, "mods", name))).toEqual(published.get(name));
      const recorded = manifest(instance).map(({ path }) => path.slice("mods/".length));
      expect([[first.modrinth.fileName], [...published.keys()]]).toContainEqual(recorded.toSorted());
      for (const name of recorded) expect(mods(instance)).toContain(name);
      // A temporary file of a killed download may stay behind; no object is ever half written.
      for (const name of listFiles(store).filter((name) => !/^\.velmor-\w{6}\.tmp$/.test(basename(name)))) {
        expect(sha512(readFileSync(join(store, name)))).toBe(basename(name));
      }
      if (struck) expect(await install(drive, instance, mod.modrinth.id)).toBeGreaterThanOrEqual(0);
      expect(mods(instance)).toEqual([...published.keys()].sort());
    },
  });
  expect(steps).toBeGreaterThanOrEqual(26);
});

test("while the game runs its content stays put, but files may still be imported and removals finished", async ({
  drive,
  standIn,
  sandbox,
}) => {
  const catalogue = standIn.service(Catalogue);
  const [kept, gone, later] = [catalogue.add("kept"), catalogue.add("gone"), catalogue.add("later")];
  const instance = await fabricInstance(drive);
  const { id } = instance;
  await install(drive, instance, kept.modrinth.id);
  await install(drive, instance, gone.modrinth.id);
  const removal = { id, kind: "mod", includeDependents: false, expectedDependents: [], cleanupDependencies: [] };
  const { batch } = await drive.call<{ batch: string }>("remove_content", {
    ...removal,
    filename: gone.modrinth.fileName,
  });

  await signIn(drive, standIn);
  await drive.call("prepare", { id, launch: true });
  const refusal = "Stop this instance before changing its settings or mods";
  expect(await drive.failure("change_mod", { id, filename: kept.modrinth.fileName, action: "disable" })).toBe(refusal);
  expect(await drive.failure("remove_content", { ...removal, filename: kept.modrinth.fileName })).toBe(refusal);

  const picked = join(sandbox.downloads, "picked.jar");
  writeFileSync(picked, later.modrinth.bytes);
  await drive.call("import_mod", { id, path: picked });
  await drive.call("finish_mod_removal", { id, batch });
  expect(listFiles(join(instance.directory, "mods"))).toEqual([kept.modrinth.fileName, "picked.jar"].sort());
  await drive.call("stop", { id });
});

test.for<[number, string | null]>([
  [3, null],
  [4, "Too many CurseForge download redirects"],
])("a CurseForge download through %i more redirects fails with %j", async ([hops, failure], { drive, standIn }) => {
  const mod = standIn.service(Catalogue).add("mod");
  const instance = await fabricInstance(drive);
  const edge = hosts.curseforge_edge;
  standIn.routes.get(edge, "/hop/:left", (_, { left }) =>
    Number(left) > 1 ? redirect(`/hop/${Number(left) - 1}`) : redirect(served(mod.curseforge)),
  );
  standIn.faults.redirect(mod.curseforge.url, `https://${edge}/hop/${hops}`);

  const outcome = install(drive, instance, mod.curseforge.id, "curseforge");
  if (failure) await expect(outcome).rejects.toThrow(failure);
  else expect(await outcome).toBe(1);
  expect(standIn.requests((request) => request.host === edge)).toHaveLength(1 + Math.min(hops, 4));
  for (const request of standIn.requests((request) => request.host === edge)) {
    expect(request.header("x-api-key")).toBe(CURSEFORGE_KEY);
  }
});

test("a CurseForge download redirect to an address that is not plain text is not followed", async ({
  drive,
  standIn,
}) => {
  const mod = standIn.service(Catalogue).add("mod");
  const instance = await fabricInstance(drive);
  const edge = hosts.curseforge_edge;
  standIn.routes.get(edge, "/files/:name", () => redirect(served(mod.curseforge)));
  standIn.faults.redirect(mod.curseforge.url, `https://${edge}/files/caf\u00e9.jar`);

  await expect(install(drive, instance, mod.curseforge.id, "curseforge")).rejects.toThrow(
    "Invalid value for the location header",
  );
  expect(standIn.requests((request) => request.host === edge)).toHaveLength(1);
});

interface ManualFile {
  id: string;
  filename: string;
  name: string;
  icon: string | null;
  verified: boolean;
  url: string;
}

test("the files of a CurseForge pack that must be fetched by hand follow the choice of optional files", async ({
  drive,
  standIn,
  sandbox,
}) => {
  const catalogue = standIn.service(Catalogue);
  const free = catalogue.add("free");
  const [first, second] = [
    catalogue.add("first", { manualDownload: true }),
    catalogue.add("second", { manualDownload: true }),
  ];
  const pack = catalogue.add("guarded", { type: "modpack", pack: { files: [first, free], optional: [second] } });
  const requirements = (args: object) =>
    drive.call<ManualFile[]>("curseforge_requirements", { version: null, id: null, path: null, ...args });
  const ids = async (args: object) => (await requirements(args)).map(({ id }) => id);
  const packBytes = (request: { host: string; path: string }) =>
    request.host === hosts.curseforge_media_files && request.path.endsWith(pack.curseforge.fileName);

  const items = await requirements({ version: pack.curseforge.id, optional: true });
  expect(items).toEqual([
    expect.objectContaining({ id: first.curseforge.id, filename: first.curseforge.fileName, verified: false }),
    expect.objectContaining({ id: second.curseforge.id, filename: second.curseforge.fileName, verified: false }),
  ]);
  expect(items[0]!.url).toMatch(
    new RegExp(`^https://${hosts.curseforge_website}/minecraft/.*/download/${first.number}$`),
  );
  expect(items[0]!.name).toBe(first.project.title);
  expect(standIn.requests(packBytes)).toHaveLength(1);
  expect(listFiles(join(sandbox.dataDir, "cache/content/sha512")).map((name) => basename(name))).toContain(
    pack.curseforge.sha512,
  );

  // From the store, and by the bare number as well.
  const number = pack.curseforge.id.replace("cf:", "");
  for (const [optional, expected] of [
    [false, [first.curseforge.id]],
    [[], [first.curseforge.id]],
    [
      [String(second.number), String(second.number)],
      [first.curseforge.id, second.curseforge.id],
    ],
    [[second.curseforge.id], [first.curseforge.id]],
  ] as const) {
    expect(await ids({ version: number, optional }), JSON.stringify(optional)).toEqual(expected);
  }
  expect(standIn.requests(packBytes)).toHaveLength(1);

  // An archive on disk wins over whatever else is given.
  const archive = join(sandbox.downloads, "guarded.zip");
  writeFileSync(archive, pack.curseforge.bytes);
  const elsewhere = { id: crypto.randomUUID(), version: free.curseforge.id, path: archive };
  expect(await ids({ ...elsewhere, optional: false })).toEqual([first.curseforge.id]);

  const picked = join(sandbox.downloads, first.curseforge.fileName);
  writeFileSync(picked, first.curseforge.bytes);
  await drive.call("import_curseforge_download", { version: first.curseforge.id, path: picked });
  expect(await ids({ path: archive, optional: true })).toEqual([second.curseforge.id]);

  for (const optional of ["all", [7], null]) {
    expect(await drive.failure("curseforge_requirements", { path: archive, optional })).toContain(
      "data did not match any variant of untagged enum OptionalFiles",
    );
  }

  writeFileSync(archive, zip({ "pack.mcmeta": "{}" }));
  expect(await drive.failure("curseforge_requirements", { path: archive, optional: true })).toContain(
    "Modpack is missing manifest.json",
  );
});

test("a CurseForge file that must be fetched by hand is named alone, and nothing is downloaded", async ({
  drive,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const locked = catalogue.add("locked", { manualDownload: true });
  const pack = catalogue.add("sealed", { type: "modpack", manualDownload: true, pack: { files: [locked] } });
  for (const release of [locked, pack]) {
    const items = await drive.call<ManualFile[]>("curseforge_requirements", {
      version: release.curseforge.id,
      optional: true,
    });
    expect(items).toEqual([expect.objectContaining({ id: release.curseforge.id, verified: false })]);
  }
  expect(standIn.requests((request) => request.host === hosts.curseforge_media_files)).toHaveLength(0);
});

test("a CurseForge mod install into an instance names the files of its plan that must be fetched by hand", async ({
  drive,
  standIn,
  sandbox,
}) => {
  const catalogue = standIn.service(Catalogue);
  const library = catalogue.add("library", { manualDownload: true });
  const mod = catalogue.add("mod", { requires: [library.project] });
  const instance = await fabricInstance(drive);
  const requirements = (args: object) =>
    drive.call<ManualFile[]>("curseforge_requirements", { optional: true, ...args });
  const failure = (args: object) => drive.failure("curseforge_requirements", { optional: true, ...args });

  expect(await requirements({ id: instance.id, version: mod.curseforge.id, kind: "mod" })).toEqual([
    expect.objectContaining({ id: library.curseforge.id, filename: library.curseforge.fileName, verified: false }),
  ]);
  expect(await failure({ id: instance.id })).toBe("Missing file ID");
  expect(await failure({ id: crypto.randomUUID() })).toBe("Instance not found");
  expect(await failure({})).toBe("Missing file ID");
  expect(await failure({ id: instance.id, version: "mod" })).toContain("Invalid CurseForge ID");
  expect(await failure({ version: "cf:4040404" })).toBe("CurseForge file is missing");
  const picked = join(sandbox.downloads, library.curseforge.fileName);
  writeFileSync(picked, library.curseforge.bytes);
  expect(await drive.failure("import_curseforge_download", { version: "cf:4040404", path: picked })).toBe(
    "CurseForge file is missing",
  );
});
