import { existsSync, readFileSync } from "node:fs";
import { basename } from "node:path";

import type { Loader, LoaderVersion, ModLoaderKind } from "../../apps/desktop/ui/src/bridge/types/instances";
import { expect, sampleTest, test, type Drive } from "../rig";
import {
  cachePath,
  classPath,
  damageUnnoticeably,
  instanceOf,
  prepare,
  prepareFailure,
  runPlan,
} from "../rig/installing";
import { hosts, sample, sampleJson, type StandIn } from "../stand-in";
import { GAME_READY } from "../stand-in/game";
import { serveFromMaven, serveLibraries } from "../stand-in/game/artifacts";
import { inventProfile, mavenPath, type LoaderProfile, type Profile } from "../stand-in/game/profiles";
import { embeddedInstaller, universalInstaller } from "../stand-in/loaders/installers";
import { BREAK_INSTALLER, LOADER_STARTED, loaderJar } from "../stand-in/loaders/programs";
import { GameFiles } from "../stand-in/services";

const FORGE = `https://${hosts.forge_maven}/net/minecraftforge/forge`;
const NEOFORGE = `https://${hosts.neoforge_maven}/releases/net/neoforged`;
const FORGE_47: Loader = { kind: "forge", version: "1.20.1-47.4.0" };
const PATCHED_47 = `libraries/${mavenPath("net.minecraftforge:forge:1.20.1-47.4.0:client")}`;

const list = (drive: Drive, kind: string, game: string) =>
  drive.call<LoaderVersion[]>("loader_versions", { game, kind });

test.for<[string, ModLoaderKind, string, string, string]>([
  ["Fabric", "fabric", "1.21.1", "0.16.10", "fabric-loader-0.16.10.jar"],
  ["an installer that is run", "neoforge", "1.21.1", "21.1.77", "neoforge-21.1.77-client.jar"],
  ["an installer whose processors are run", "forge", "1.20.1", "47.2.0", "forge-1.20.1-47.2.0-client.jar"],
  ["an installer that carries its libraries", "forge", "1.12.2", "14.23.5.2860", "forge-1.12.2-14.23.5.2860.jar"],
  ["the oldest installer, by a short name", "forge", "1.8.9", "11.15.1.2318", "forge-1.8.9-11.15.1.2318-1.8.9.jar"],
])("a real JVM starts the game through %s", async ([, kind, game, version, jar], { drive, sandbox }) => {
  const plan = await prepare(drive, await instanceOf(drive, game, { loader: { kind, version } }));
  const output = await runPlan(sandbox, plan);
  expect(output).toMatch(new RegExp(`${LOADER_STARTED}.*/${jar}`));
  expect(output).toContain(GAME_READY);
  expect(classPath(plan).filter((path) => path.includes("/asm-"))).toHaveLength(1);
});

test("a loader's arguments leave a legacy version its class path", async ({ drive, sandbox, standIn }) => {
  standIn.service(GameFiles).publish({ ...inventProfile("1.12.2"), id: "1.14" });
  const plan = await prepare(
    drive,
    await instanceOf(drive, "1.14", { loader: { kind: "fabric", version: "0.16.10" } }),
  );
  expect(await runPlan(sandbox, plan)).toContain(GAME_READY);
});

test("a finished install is not repeated until one of its files is damaged", async ({ drive, sandbox, standIn }) => {
  const instance = await instanceOf(drive, "1.20.1", { loader: FORGE_47 });
  const plan = await prepare(drive, instance);
  expect(plan.args).toContain("-DignoreList=client-extra,forge-1.20.1-47.4.0.jar,1.20.1.jar");

  drive.env[BREAK_INSTALLER] = "1";
  await drive.restart();
  standIn.clearRecord();
  expect(await prepare(drive, instance)).toEqual(plan);
  expect(standIn.requests(hosts.forge_maven)).toEqual([]);

  delete drive.env[BREAK_INSTALLER];
  await drive.restart();
  await damageUnnoticeably(sandbox, cachePath(sandbox, PATCHED_47));
  await prepare(drive, instance);
  expect(readFileSync(cachePath(sandbox, PATCHED_47))).toEqual(loaderJar());
});

test("a failing installer tells why, and its leftovers do not spoil the next try", async ({ drive, sandbox }) => {
  drive.env[BREAK_INSTALLER] = "1";
  const instance = await instanceOf(drive, "1.20.1", { loader: FORGE_47 });
  expect(await prepareFailure(drive, instance)).toMatch(/^Mod loader installer failed.*The patch does not fit$/);

  delete drive.env[BREAK_INSTALLER];
  await drive.restart();
  expect(await runPlan(sandbox, await prepare(drive, instance))).toContain(GAME_READY);
});

test("an installer that cannot be verified is not run", async ({ drive, sandbox, standIn }) => {
  const instance = await instanceOf(drive, "1.20.1", { loader: FORGE_47 });
  standIn.faults.status(/installer\.jar\.sha1$/, 404, { times: 1 });
  expect(await prepareFailure(drive, instance)).toContain("No verifiable installer");
  standIn.faults.corrupt(/installer\.jar$/);
  expect(await prepareFailure(drive, instance)).toContain("Download checksum mismatch");
  expect(existsSync(cachePath(sandbox, PATCHED_47))).toBe(false);
});

test("versions are listed newest first, with Forge's recommendation if it can be had", async ({ drive, standIn }) => {
  expect(await list(drive, "forge", "1.20.1")).toEqual([
    { version: "1.20.1-47.4.0", latest: true, recommended: false },
    { version: "1.20.1-47.3.0", latest: false, recommended: true },
    { version: "1.20.1-47.2.0", latest: false, recommended: false },
  ]);
  standIn.faults.status(hosts.forge_files, 500);
  expect((await list(drive, "forge", "1.20.1")).map(({ recommended }) => recommended)).toEqual([false, false, false]);

  expect((await list(drive, "fabric", "1.21.1"))[0]).toEqual({ version: "0.16.14", latest: true, recommended: false });
  expect(await list(drive, "fabric", "1.8.9")).toEqual([]);
  expect(await list(drive, "vanilla", "1.8.9")).toEqual([]);
  for (const [kind, game, error] of [
    ["quilt", "1.21.1", "Unknown loader"],
    ["fabric", "..", "Invalid version identifier"],
    ["neoforge", "25w02a", "NeoForge requires a release Minecraft version"],
    ["neoforge", "1.20", "NeoForge does not support Minecraft 1.20"],
  ]) {
    expect(await drive.failure("loader_versions", { game, kind })).toBe(error);
  }
});

sampleTest("the real listings give each game its own builds, newest first", async ({ drive, standIn }) => {
  standIn.routes.file(`${FORGE}/maven-metadata.xml`, sample("forge/maven-metadata-2024-08.xml"));
  standIn.routes.file(`${NEOFORGE}/neoforge/maven-metadata.xml`, sample("neoforge/maven-metadata-neoforge.xml"));
  standIn.routes.file(`${NEOFORGE}/forge/maven-metadata.xml`, sample("neoforge/maven-metadata-forge-1.20.1.xml"));
  const ends = async (kind: string, game: string) => {
    const versions = (await list(drive, kind, game)).map(({ version }) => version);
    return [versions[0], versions.at(-1)];
  };
  expect(await ends("forge", "1.7.10")).toEqual(["1.7.10-10.13.4.1614-1.7.10", "1.7.10-10.13.0.1150"]);
  expect(await ends("forge", "1.12.2")).toEqual(["1.12.2-14.23.5.2860", "1.12.2-14.23.0.2486"]);
  expect(await ends("neoforge", "1.20.1")).toEqual(["1.20.1-47.1.106", "1.20.1-47.1.5"]);
  expect(await ends("neoforge", "1.21")).toEqual(["21.0.167", "21.0.0-beta"]);
  expect(await list(drive, "neoforge", "26.1")).toEqual([]);
});

/** Serves a recorded loader profile where the launcher will look for it. */
function serveRecorded({ routes }: StandIn, kind: ModLoaderKind, game: string, version: string, name: string) {
  const document = sampleJson<LoaderProfile & { versionInfo?: LoaderProfile }>(name);
  const profile = document.versionInfo ?? document;
  serveLibraries(routes, profile.libraries);
  if (kind === "fabric") {
    const url = `https://${hosts.fabric_metadata}/v2/versions/loader/${game}/${version}/profile/json`;
    routes.file(url, JSON.stringify(profile));
  } else {
    const installer = document.versionInfo
      ? universalInstaller({ name: `net.minecraftforge:forge:${version}`, game }, profile)
      : embeddedInstaller(game, profile);
    const project = kind === "forge" ? FORGE : `${NEOFORGE}/neoforge`;
    serveFromMaven(routes, `${project}/${version}/${kind}-${version}-installer.jar`, installer);
  }
  return profile;
}

sampleTest.for<[string, ModLoaderKind, string, string]>([
  ["fabric/profile-loader-0.16.10-1.21.4.json", "fabric", "1.21.4", "0.16.10"],
  ["forge/install_profile-1.7.10-10.13.4.1558-versionInfo.json", "forge", "1.7.10", "1.7.10-10.13.4.1558-1.7.10"],
  ["forge/version-1.12.2.json", "forge", "1.12.2", "1.12.2-14.23.5.2860"],
  ["forge/version-1.16.4-35.1.4.json", "forge", "1.16.4", "1.16.4-35.1.4"],
  ["forge/version-1.20.2.json", "forge", "1.20.2", "1.20.2-48.1.0"],
  ["neoforge/version-20.4.237.json", "neoforge", "1.20.4", "20.4.237"],
])("%s merges with its game", async ([name, kind, game, version], { drive, standIn }) => {
  standIn.service(GameFiles).publish(sampleJson<Profile>(`mojang/profile-${game}.json`));
  const profile = serveRecorded(standIn, kind, game, version, name);
  const plan = await prepare(drive, await instanceOf(drive, game, { loader: { kind, version } }));

  expect(plan.main_class).toBe(profile.mainClass);
  expect(plan.args.join(" ")).not.toContain("${");
  const jars = classPath(plan).map((path) => basename(path));
  expect(jars).toEqual(expect.arrayContaining(profile.libraries.map((each) => basename(mavenPath(each.name)))));
  expect(jars.join(" ")).toMatch(new RegExp(`lwjgl.* ${game}.jar$`));
  expect(classPath(plan).filter((path) => !existsSync(path))).toEqual([]);
});
