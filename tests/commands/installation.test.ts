import { cpSync, existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";

import type { RunStatus } from "../../apps/desktop/ui/src/bridge/types/game";
import { expect, listFiles, readJson, sampleTest, snapshot, sweep, test, writeFiles } from "../rig";
import {
  cachePath,
  classPath,
  damageUnnoticeably,
  installImpostor,
  instanceOf,
  prepare,
  prepareFailure,
  runPlan,
} from "../rig/installing";
import { hosts, sampleJson, sampleNames, sha1, text } from "../stand-in";
import { GAME_READY, gameReport } from "../stand-in/game";
import { serveFromMaven, tinyJar } from "../stand-in/game/artifacts";
import { inventProfile, type Profile } from "../stand-in/game/profiles";
import { GameFiles } from "../stand-in/services";

const isDownload = ({ path }: { path: string }) => !path.includes("version_manifest");

test("a modern version is installed, and a real JVM runs its plan", async ({ drive, sandbox, standIn }) => {
  const window = { width: 800, height: 600, fullscreen: true };
  const instance = await instanceOf(drive, "1.21.1", { window, user_jvm_args: ["-Dmine=1"] });
  const plan = await prepare(drive, instance);

  expect(await drive.call<RunStatus>("status", { id: instance.id })).toMatchObject({ phase: "ready" });
  expect(readJson(join(sandbox.dataDir, "plans", `${instance.id}.json`))).toEqual(plan);
  expect(classPath(plan).map((path) => basename(path))).toEqual([
    "gson-2.10.1.jar",
    "asm-9.3.jar",
    "lwjgl-3.3.3-natives-linux.jar",
    "1.21.1.jar",
  ]);

  expect(await runPlan(sandbox, plan)).toContain(GAME_READY);
  const { jvmArgs, args } = await gameReport(instance.directory);
  expect(jvmArgs).toContain("-Dmine=1");
  expect(jvmArgs).toContain(`-Dlog4j.configurationFile=${cachePath(sandbox, "assets/log_configs/client-1.12.xml")}`);
  expect(args.join(" ")).toContain("--accessToken <account>");
  expect(args.join(" ")).toMatch(
    /--quickPlayPath quickPlay\/velmor\/1.21.1.json --width 800 --height 600 --fullscreen$/,
  );

  standIn.clearRecord();
  expect(await prepare(drive, instance)).toEqual(plan);
  expect(standIn.requests(isDownload)).toEqual([]);
});

test("a legacy version gets a class path, unpacked natives and copies of its assets", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const assets = { "sound/step.ogg": "tap", "sound/same.ogg": "tap" };
  standIn
    .service(GameFiles)
    .publish(inventProfile("1.8.9"), { assets, index: { virtual: true, map_to_resources: true } });
  const instance = await instanceOf(drive, "1.8.9");
  const plan = await prepare(drive, instance);

  const natives = join(sandbox.dataDir, "natives", instance.id, "current");
  expect(plan.args.slice(0, 2)).toEqual([`-Djava.library.path=${natives}`, "-cp"]);
  expect(listFiles(natives)).toEqual(["lwjgl-3.3.3-natives-linux.so"]);
  expect(await runPlan(sandbox, plan)).toContain(GAME_READY);

  const copies = { "sound/step.ogg": sha1("tap"), "sound/same.ogg": sha1("tap") };
  expect(snapshot(cachePath(sandbox, "assets/virtual/1.8.9"))).toEqual(copies);
  expect(snapshot(join(instance.directory, "resources"))).toEqual(copies);
  writeFiles(instance.directory, { "resources/sound/step.ogg": "the player's own" });
  expect(await prepareFailure(drive, instance)).toContain("Existing resource differs; refusing to overwrite");
});

sampleTest.for(sampleNames("mojang", /^profile-/))(
  "%s gives a plan for Linux",
  async (name, { drive, sandbox, standIn }) => {
    const profile = sampleJson<Profile>(name);
    standIn.service(GameFiles).publish(profile);
    const instance = await instanceOf(drive, profile.id);
    const plan = await prepare(drive, instance);

    expect(plan.java.major).toBe(profile.javaVersion?.majorVersion ?? 8);
    expect(plan.args.join(" ")).not.toMatch(/\$\{|XstartOnFirstThread/);
    expect(classPath(plan).filter((path) => !existsSync(path))).toEqual([]);
    const natives = listFiles(join(sandbox.dataDir, "natives", instance.id, "current"));
    const files = [...classPath(plan).map((path) => basename(path)), ...natives].join(" ");
    expect(files).toMatch(/lwjgl\S*natives-linux/);
    expect(files).not.toMatch(/windows|osx|macos/);
  },
);

test("a failure ends in the phase failed, and a second preparation or a change is refused meanwhile", async ({
  drive,
  standIn,
}) => {
  const [first, second] = [await instanceOf(drive, "1.21.1"), await instanceOf(drive, "9.9")];
  const stall = standIn.faults.stall(hosts.game_assets);
  const running = prepare(drive, first);
  await stall.reached();
  expect(await prepareFailure(drive, second)).toBe("Another installation is in progress");
  for (const [command, args] of [
    ["save_instance", { instance: second }],
    ["delete_instance", { id: second.id }],
    ["create_instance", { name: "Third", gameVersion: "1.21.1" }],
  ] as const) {
    expect(await drive.failure(command, args)).toBe("Wait for the current installation to finish");
  }
  expect(await drive.call("status", { id: second.id })).toMatchObject({ phase: "idle" });
  expect(await drive.call("status", { id: first.id })).toMatchObject({
    phase: "preparing",
    message: "Verifying 3 game assets",
    progress: { label: "Game assets", completed: 0, total: 3, unit: "files" },
  });
  stall.release();
  await running;

  const message = "Game version does not exist in Mojang manifest";
  expect(await prepareFailure(drive, second)).toBe(message);
  expect(await drive.call("status", { id: second.id })).toMatchObject({ phase: "failed", message });

  writeFiles(first.directory, { ".velmor-instance": `${first.id}\n` });
  expect(await prepareFailure(drive, first)).toBe("Game directory ownership changed");
});

test("a library is taken unchecked only when its repository publishes no digest", async ({
  drive,
  sandbox,
  standIn,
}) => {
  const url = "https://maven.test/a/b/1/b-1.jar";
  const file = cachePath(sandbox, "libraries/a/b/1/b-1.jar");
  standIn
    .service(GameFiles)
    .publish({ ...inventProfile("1.21.1"), libraries: [{ name: "a:b:1", url: "http://maven.test/" }] });
  serveFromMaven(standIn.routes, url, tinyJar(url));
  const instance = await instanceOf(drive, "1.21.1");

  standIn.faults.status(`${url}.sha1`, 503, { times: 1 });
  expect(await prepareFailure(drive, instance)).toContain("503");
  standIn.faults.reply(`${url}.sha1`, text(" \n"), { times: 1 });
  expect(await prepareFailure(drive, instance)).toBe("Invalid artifact checksum");
  const corruption = standIn.faults.corrupt(url);
  expect(await prepareFailure(drive, instance)).toContain("Download checksum mismatch");
  corruption.release();
  expect(existsSync(file)).toBe(false);

  standIn.faults.status(`${url}.sha1`, 404, { times: 1 });
  await prepare(drive, instance);
  standIn.faults.status(`${url}.sha1`, 503);
  await prepare(drive, instance);
  writeFileSync(file, "changed since");
  expect(await prepareFailure(drive, instance)).toContain("503");
});

test.for(["kill", "full-disk"] as const)(
  "an installation cut short by a %s at any step is completed by the next",
  async (mishap, { drive, sandbox, standIn }) => {
    const profile = inventProfile("1.8.9");
    profile.libraries = profile.libraries.filter(({ natives }) => natives);
    standIn.service(GameFiles).publish(profile, { assets: { "step.ogg": "tap" }, index: { map_to_resources: true } });
    const java = join(sandbox.root, "bin/java");
    installImpostor(java, 17);
    const instance = await instanceOf(drive, "1.8.9", { java: { mode: "explicit", path: java } });

    const steps = await sweep(drive, {
      mishap,
      work: () => prepare(drive, instance),
      check: async () => {
        const plan = await prepare(drive, instance);
        expect(sha1(readFileSync(classPath(plan).at(-1) ?? ""))).toBe(profile.downloads.client.sha1);
        expect(readFileSync(join(instance.directory, "resources/step.ogg"), "utf8")).toBe("tap");
        expect(listFiles(join(sandbox.dataDir, "natives", instance.id, "current"))).toHaveLength(1);
      },
    });
    expect(steps).toBeGreaterThanOrEqual({ kill: 37, "full-disk": 20 }[mishap]);
  },
);

test("a verify repairs damage that kept size and time", async ({ drive, sandbox }) => {
  const instance = await instanceOf(drive, "1.21.1");
  const plan = await prepare(drive, instance);
  const objects = cachePath(sandbox, "assets/objects");
  const victims = [...classPath(plan), join(objects, listFiles(objects)[0] ?? "")];
  const contents = victims.map((path) => readFileSync(path));

  for (const path of victims) await damageUnnoticeably(sandbox, path);
  await prepare(drive, instance);
  expect(victims.map((path) => readFileSync(path))).toEqual(contents);
});

test("the official folder's intact files are reused and left unchanged", async ({ drive, sandbox, standIn }) => {
  const instance = await instanceOf(drive, "1.21.1");
  await prepare(drive, instance);
  const official = join(sandbox.home, ".minecraft");
  cpSync(cachePath(sandbox), official, { recursive: true });
  for (const folder of ["assets", "libraries", "versions"]) rmSync(cachePath(sandbox, folder), { recursive: true });
  await damageUnnoticeably(sandbox, join(official, "versions/1.21.1/1.21.1.jar"));
  const before = snapshot(official);

  standIn.clearRecord();
  await prepare(drive, instance);
  expect(standIn.requests(isDownload).map(({ path }) => basename(path))).toEqual(["client.jar"]);
  expect(snapshot(official)).toEqual(before);
  const { logs } = await drive.call<RunStatus>("status", { id: instance.id });
  expect(logs.map(({ text }) => text)).toContain(
    "Reused 9 verified files from Minecraft (0.0 MiB); originals unchanged",
  );
});
