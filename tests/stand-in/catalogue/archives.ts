/** Small but real archives for each type of project, with the metadata that the launcher reads from them. */
import { jar, zip, type ZipEntries } from "../make/zip";
import { projectIcon } from "./art";
import type { Provider, Release } from "./release";

export interface PackContents {
  files?: Release[];
  /** Files that the player may leave out. */
  optional?: Release[];
  /** By their paths in the instance. */
  overrides?: ZipEntries;
  /** Further entries, by their paths in the archive. */
  entries?: ZipEntries;
  /** By default, one that the stand-in's loader services have. */
  loaderVersion?: string;
}

const FOLDERS = {
  mod: "mods",
  resourcepack: "resourcepacks",
  datapack: "datapacks",
  shader: "shaderpacks",
  modpack: "",
};

const LOADER_VERSIONS: Record<string, string> = {
  "forge 1.20.1": "47.4.0",
  "forge 1.21.1": "52.1.0",
  "neoforge 1.20.1": "47.1.106",
  "neoforge 1.21.1": "21.1.172",
};
const FABRIC_VERSION = "0.16.10";

const pretty = (value: unknown) => JSON.stringify(value, null, 2);
const modId = (slug: string) => slug.replaceAll("-", "_");

export function makeArchive(release: Release, provider: Provider): Buffer {
  const { project } = release;
  switch (project.type) {
    case "mod":
      return modJar(release);
    case "resourcepack":
      return zip({ ...packMetadata(release, 34), "assets/minecraft/texts/splashes.txt": release.name });
    case "datapack":
      return zip({
        ...packMetadata(release, 48),
        [`data/${modId(project.slug)}/function/load.mcfunction`]: `say ${release.name}`,
      });
    case "shader":
      return zip({ "shaders/final.fsh": `#version 330\n// ${release.name}\nvoid main() {}\n` });
    case "modpack":
      return modpack(release, provider);
  }
}

function iconEntry({ project }: Release, name: string): ZipEntries {
  return project.hasIcon ? { [name]: { content: projectIcon(project), stored: true } } : {};
}

function packMetadata(release: Release, format: number): ZipEntries {
  const pack = { pack_format: format, description: release.project.summary };
  return { "pack.mcmeta": pretty({ pack }), ...iconEntry(release, "pack.png") };
}

function modJar(release: Release): Buffer {
  const [loader, game] = [release.loaders[0], release.games[0]];
  const tomlName = loader === "neoforge" && game !== "1.20.1" ? "neoforge.mods.toml" : "mods.toml";
  const metadata: ZipEntries =
    loader === "fabric"
      ? { "fabric.mod.json": fabricMetadata(release) }
      : { [`META-INF/${tomlName}`]: forgeMetadata(release) };
  // The title keeps the jars of two loaders apart where their metadata is the same.
  const attributes = { "Implementation-Title": `${loader} ${game}`, "Implementation-Version": release.version };
  return jar({ ...metadata, ...iconEntry(release, "icon.png") }, attributes);
}

function requiredModIds(release: Release): string[] {
  return release.dependencies
    .filter(({ relation }) => relation === "required")
    .map(({ project }) => modId(project.slug));
}

function fabricMetadata(release: Release): string {
  const { slug, title, summary, authors } = release.project;
  return pretty({
    schemaVersion: 1,
    id: modId(slug),
    version: release.version,
    name: title,
    description: summary,
    authors,
    icon: "icon.png",
    depends: { minecraft: release.games[0], ...Object.fromEntries(requiredModIds(release).map((id) => [id, "*"])) },
  });
}

function forgeMetadata(release: Release): string {
  const { slug, title, summary, authors } = release.project;
  const table = (header: string, values: Record<string, string | boolean>) =>
    [header, ...Object.entries(values).map(([key, value]) => `${key} = ${JSON.stringify(value)}`), ""].join("\n");
  return [
    table("", { modLoader: "javafml", loaderVersion: "[1,)", license: "MIT" }),
    table("[[mods]]", {
      modId: modId(slug),
      version: release.version,
      displayName: title,
      description: summary,
      authors: authors.join(", "),
      logoFile: "icon.png",
    }),
    ...requiredModIds(release).map((id) => table(`[[dependencies.${modId(slug)}]]`, { modId: id, mandatory: true })),
  ].join("\n");
}

function modpack(release: Release, provider: Provider): Buffer {
  const { overrides = {}, entries } = release.options.pack ?? {};
  const index: ZipEntries =
    provider === "modrinth"
      ? { "modrinth.index.json": pretty(modrinthIndex(release)) }
      : { "manifest.json": pretty(curseforgeManifest(release)) };
  const overriding = Object.entries(overrides).map(([path, content]) => [`overrides/${path}`, content] as const);
  return zip({ ...index, ...Object.fromEntries(overriding), ...entries });
}

function packParts({ options: { pack = {} }, games: [game], loaders: [loader] }: Release) {
  const { files = [], optional = [] } = pack;
  return {
    game,
    loader,
    loaderVersion: pack.loaderVersion ?? LOADER_VERSIONS[`${loader} ${game}`] ?? FABRIC_VERSION,
    members: [...files, ...optional].map((member) => ({ member, required: files.includes(member) })),
  };
}

/** For a test that alters a pack's index and zips it itself. */
export function modrinthIndex(release: Release) {
  const { game, loader, loaderVersion, members } = packParts(release);
  return {
    formatVersion: 1,
    game: "minecraft",
    versionId: release.version,
    name: release.project.title,
    summary: release.project.summary,
    files: members.map(({ member: { project, modrinth: file }, required }) => ({
      path: `${FOLDERS[project.type]}/${file.fileName}`,
      hashes: { sha1: file.sha1, sha512: file.sha512 },
      env: { client: required ? "required" : "optional", server: "optional" },
      downloads: [file.url],
      fileSize: file.bytes.length,
    })),
    dependencies: {
      minecraft: game,
      ...(loader && { [loader === "fabric" ? "fabric-loader" : loader]: loaderVersion }),
    },
  };
}

function curseforgeManifest(release: Release) {
  const { game, loader, loaderVersion, members } = packParts(release);
  return {
    minecraft: { version: game, modLoaders: loader ? [{ id: `${loader}-${loaderVersion}`, primary: true }] : [] },
    manifestType: "minecraftModpack",
    manifestVersion: 1,
    name: release.project.title,
    version: release.version,
    author: release.project.owner,
    files: members.map(({ member, required }) => ({
      projectID: member.project.curseforge.number,
      fileID: member.number,
      required,
    })),
    overrides: "overrides",
  };
}
