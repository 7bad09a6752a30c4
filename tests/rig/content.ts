/** An instance's content laid out on disk as an install leaves it, for tests that are not about installing. */
import { existsSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { hosts, jar, sha512 } from "../stand-in";
import type { Drive } from "./drive";
import { readJson, writeFiles } from "./files";
import { createInstance } from "./instances";

export const MANIFEST = ".velmor-content.json";

interface PlacedContent {
  /** The project id, and the file's name unless `path` is given. */
  project: string;
  path?: string;
  bytes?: Buffer;
  /** Project ids. */
  requires?: string[];
  dependency?: boolean;
}

export function modJar(id: string, metadata: object = {}, entries: Record<string, Buffer> = {}): Buffer {
  return jar({ "fabric.mod.json": JSON.stringify({ id, version: "1.0.0", ...metadata }), ...entries });
}

/** Writes the files and adds their records to the manifest. */
export function placeContent({ directory }: Instance, ...content: PlacedContent[]): void {
  const manifest = existsSync(join(directory, MANIFEST)) ? readJson<object[]>(join(directory, MANIFEST)) : [];
  for (const { project, path = `mods/${project}.jar`, bytes = modJar(project), ...rest } of content) {
    const { requires = [], dependency = false } = rest;
    const version = release(project, path.slice(path.indexOf("/") + 1), bytes, requires);
    writeFiles(directory, { [path]: bytes });
    manifest.push({ dependency, kept: false, path, sha512: sha512(bytes), storage: "copy", version });
  }
  writeFiles(directory, { [MANIFEST]: JSON.stringify(manifest, null, 2) });
}

/** The add-on requires the base, which requires the library, which came along with it. */
export async function instanceWithChain(drive: Drive): Promise<Instance> {
  const instance = await createInstance(drive);
  placeContent(
    instance,
    { project: "library", dependency: true },
    { project: "base", path: "mods/Base.jar", requires: ["library"] },
    { project: "addon", requires: ["base"] },
    { project: "other" },
  );
  return instance;
}

/** The removal of the base of `instanceWithChain`, with the mod that needs it and the library that it alone needed. */
export const WHOLE_CHAIN = {
  filename: "Base.jar",
  includeDependents: true,
  expectedDependents: ["addon.jar"],
  cleanupDependencies: ["library.jar"],
};

/** Links the instance to a modpack that supplies `paths`. */
export async function linkToPack(drive: Drive, instance: Instance, paths: string[]): Promise<void> {
  await drive.stop();
  const library = readJson<{ instances: Instance[] }>(join(drive.sandbox.dataDir, "instances.json"));
  const instances = library.instances.map((one) => (one.id === instance.id ? { ...one, pack: { name: "Pack" } } : one));
  writeFiles(drive.sandbox.dataDir, { "instances.json": JSON.stringify({ ...library, instances }) });
  writeFiles(instance.directory, { ".velmor-pack-base.json": JSON.stringify(paths) });
}

function release(project: string, filename: string, bytes: Buffer, requires: string[]) {
  const url = `https://${hosts.modrinth_cdn}/data/${project}/versions/${project}1/${filename}`;
  return {
    id: `${project}1`,
    project_id: project,
    name: `Release of ${project}`,
    version_number: "2.0",
    game_versions: ["1.21", "1.21.1"],
    loaders: ["fabric"],
    files: [{ filename, url, hashes: { sha512: sha512(bytes) }, size: bytes.length, primary: true }],
    dependencies: requires.map((id) => ({ project_id: id, version_id: null, dependency_type: "required" })),
    version_type: "release",
    date_published: "2025-01-31T09:30:00Z",
  };
}

/** The shared store of content objects, under the data directory. */
export const SHARED_STORE = "cache/content/sha512";

/** Where the shared store keeps the object of that name. */
export const storeObjectPath = (drive: Drive, name: string) =>
  join(drive.sandbox.dataDir, SHARED_STORE, name.slice(0, 2), name);

/** An object of the shared store, with the source that would fetch it again unless `fetchable` is false. */
export function storeObject(drive: Drive, bytes: Buffer, fetchable = true): string {
  const name = sha512(bytes);
  writeFiles(drive.sandbox.dataDir, { [`${SHARED_STORE}/${name.slice(0, 2)}/${name}`]: bytes });
  if (fetchable) {
    const source = JSON.stringify({ Modrinth: { project: "P", version: "V" } });
    writeFiles(drive.sandbox.dataDir, { [`cache/content/mod-sources/${name.slice(0, 2)}/${name}`]: source });
  }
  return name;
}
