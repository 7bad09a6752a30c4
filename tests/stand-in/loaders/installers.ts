/** Installer jars in each form that Forge has used. Whatever the form, the loader's main class is what they install. */
import { serveLibraries } from "../game/artifacts";
import { library, mavenPath, PLAIN_ARGUMENTS, type LoaderProfile } from "../game/profiles";
import { sha1 } from "../make/bytes";
import { jar, type ZipEntries } from "../make/zip";
import type { Router } from "../router";
import { LOADER_MAIN_CLASS, loaderJar, programJar } from "./programs";

/** The last two have processors; a "window-only" installer does not know `--installClient`. */
export type InstallerForm = "universal" | "embedded" | "window-only" | "client";

interface Build {
  /** The loader's Maven name. */
  name: string;
  game: string;
  repository: string;
}

/** Also serves the libraries that the installer names. */
export function makeInstaller(routes: Router, form: InstallerForm, build: Build): Buffer {
  const common = {
    id: build.name.replace(/.*?:/, "").replace(":", "-"),
    inheritsFrom: build.game,
    mainClass: LOADER_MAIN_CLASS,
  };
  const legacy = { ...common, minecraftArguments: `${PLAIN_ARGUMENTS} --tweakClass standin.Tweaker` };
  if (form === "universal") {
    const wrapper = { name: "standin:launchwrapper:1.12", url: "http://files.minecraftforge.net/maven/" };
    serveLibraries(routes, [wrapper]);
    return universalInstaller(build, { ...legacy, libraries: [{ name: build.name, url: build.repository }, wrapper] });
  }
  if (form === "embedded") return embeddedInstaller(build.game, { ...legacy, libraries: [library(build.name, "")] });

  const libraries = [library(`${build.name}:client`, ""), library("standin:bootstrap:2.1", build.repository)];
  serveLibraries(routes, libraries);
  const jvm = ["-DignoreList=client-extra,${version_name}.jar", "-DlibraryDirectory=${library_directory}"];
  const profile = { ...common, libraries, arguments: { game: ["--launchTarget", "forgeclient"], jvm } };
  return patchingInstaller(routes, build, profile, form === "client");
}

export function universalInstaller({ name, game }: Omit<Build, "repository">, versionInfo: LoaderProfile): Buffer {
  const install = { path: name, filePath: "forge-universal.jar", minecraft: game };
  return jar({ "install_profile.json": JSON.stringify({ install, versionInfo }), [install.filePath]: loaderJar() });
}

/** Carries every library that the profile lists without an address. */
export function embeddedInstaller(game: string, profile: LoaderProfile): Buffer {
  const carried = profile.libraries.filter(({ downloads }) => downloads?.artifact?.url === "");
  const tree = Object.fromEntries(carried.map(({ name }) => [`maven/${mavenPath(name)}`, loaderJar()]));
  return jar({ ...documents(game, profile, { processors: [], libraries: [] }), ...tree });
}

function patchingInstaller(routes: Router, build: Build, profile: LoaderProfile, installsClient: boolean): Buffer {
  const [patcher, patched] = ["standin:patcher:1.0", `${build.name}:client`];
  const libraries = [library(patcher, build.repository)];
  serveLibraries(routes, libraries, () => programJar("Patcher"));
  const data = {
    BINPATCH: { client: "/data/client.lzma", server: "/data/server.lzma" },
    PATCHED: { client: `[${patched}]`, server: `[${build.name}:server]` },
    PATCHED_SHA: { client: `'${sha1(loaderJar())}'`, server: "''" },
  };
  const args = ["--clean", "{MINECRAFT_JAR}", "--apply", "{BINPATCH}", "--output", "{PATCHED}"];
  const processors = [
    { sides: ["server"], jar: "standin:server-tool:1.0", classpath: [], args: [] },
    { jar: patcher, classpath: [], args, outputs: { "{PATCHED}": "{PATCHED_SHA}" } },
  ];
  return programJar("Installer", {
    ...documents(build.game, profile, { data, processors, libraries }),
    "data/client.lzma": loaderJar(),
    "installer.properties": `version=${profile.id}\npatched=${mavenPath(patched)}\ninstallsClient=${installsClient}\n`,
  });
}

function documents(game: string, profile: LoaderProfile, steps: object): ZipEntries {
  return {
    "install_profile.json": JSON.stringify({ version: profile.id, minecraft: game, json: "/version.json", ...steps }),
    "version.json": JSON.stringify(profile),
  };
}
