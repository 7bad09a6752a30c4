import { existsSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { totalmem } from "node:os";
import { dirname, join } from "node:path";

import type { GameVersion, JavaRuntime } from "../../apps/desktop/ui/src/bridge/types/instances";
import { expect, listFiles, test, type Drive, type Sandbox } from "../rig";
import { installImpostor, instanceOf, isKeptFromJava, prepare, prepareFailure, runPlan } from "../rig/installing";
import { hosts, json, tarGz, type TarEntry } from "../stand-in";
import { GAME_READY } from "../stand-in/game";
import { Adoptium } from "../stand-in/services";

/** Leaves the launcher a Java 21 and no other, while the stand-in versions ask for 17. */
function offerWrongJava(drive: Drive, sandbox: Sandbox): string {
  const java = join(sandbox.root, "java-21/bin/java");
  installImpostor(java, 21);
  drive.env.PATH = dirname(java);
  return java;
}

test("with only the wrong Java present, a runtime is downloaded and reused", async ({ drive, sandbox, standIn }) => {
  await sandbox.run("jlink", ["--add-modules", "java.base,java.management", "--output", "jdk-17-jre"]);
  await sandbox.run("tar", ["--create", "--use-compress-program=gzip -1", "--file", "jre.tar.gz", "jdk-17-jre"]);
  standIn.service(Adoptium).archives.set(17, readFileSync(join(sandbox.root, "jre.tar.gz")));
  offerWrongJava(drive, sandbox);
  const instance = await instanceOf(drive, "1.20.1");

  const plan = await prepare(drive, instance);
  expect(plan.java).toMatchObject({
    path: join(sandbox.dataDir, "runtimes/java-17-x86_64/jdk-17-jre/bin/java"),
    major: 17,
    platform: { os: "linux", arch: "x86_64" },
  });
  expect(await runPlan(sandbox, plan)).toContain(GAME_READY);

  await drive.restart();
  expect(await prepare(drive, instance)).toEqual(plan);
  expect(standIn.requests(hosts.java_runtimes)).toHaveLength(1);
});

test("a runtime that lost its executable is installed again", async ({ drive, sandbox }) => {
  offerWrongJava(drive, sandbox);
  const instance = await instanceOf(drive, "1.20.1");
  const { java } = await prepare(drive, instance);
  rmSync(java.path);
  await prepare(drive, instance);
  expect(existsSync(java.path)).toBe(true);
});

test("a hostile archive writes nothing outside its folder, and leaves nothing", async ({ drive, sandbox, standIn }) => {
  offerWrongJava(drive, sandbox);
  const instance = await instanceOf(drive, "1.20.1");
  const planted = { content: "planted" };
  const cases: [TarEntry[], string][] = [
    [[{ name: "../planted", ...planted }], "Unsafe artifact path"],
    [[{ name: join(sandbox.home, "planted"), ...planted }], "Unsafe artifact path"],
    [[{ name: "out", link: sandbox.home }], "a link that leaves it"],
    [[{ name: "a/out", link: "../.." }], "a link that leaves it"],
    [
      [
        { name: "a/up", link: ".." },
        { name: "out", link: "a/up/.." },
      ],
      "a link that leaves it",
    ],
    [
      [
        { name: "here", link: "." },
        { name: "here/planted", ...planted },
      ],
      "Symlinks are not allowed",
    ],
    [[{ name: "list", hardLink: "../../instances.json" }], "Unsafe artifact path"],
    [[{ name: "jre/planted", ...planted }], "Java archive has no executable"],
    [
      [
        { name: "jre/bin/java", content: "first" },
        { name: "jre/bin/java", content: "second" },
      ],
      "Invalid tar archive: it holds jre/bin/java more than once",
    ],
    [
      [
        { name: "jre/bin", content: "a file" },
        { name: "jre/bin/java", content: "java" },
      ],
      "Invalid tar archive: it holds jre/bin/java inside one of its files",
    ],
    [
      [
        { name: "jre/bin", content: "a file" },
        { name: "jre/bin/lib", folder: true },
      ],
      "Invalid tar archive: it holds jre/bin/lib inside one of its files",
    ],
    [
      [
        { name: "jre/bin", content: "a file" },
        { name: "jre/bin", folder: true },
      ],
      "Invalid tar archive: it holds jre/bin more than once",
    ],
    [
      [
        { name: "jre/bin", folder: true },
        { name: "jre/bin", content: "a file" },
      ],
      "Invalid tar archive: it holds jre/bin more than once",
    ],
  ];
  for (const [entries, error] of cases) {
    standIn.service(Adoptium).archives.set(17, tarGz(entries));
    expect(await prepareFailure(drive, instance)).toContain(error);
  }
  expect(listFiles(sandbox.root).filter((name) => name.includes("planted"))).toEqual([]);
  expect(readdirSync(join(sandbox.dataDir, "runtimes")).sort()).toEqual(["downloads", "java-checks-v1.json"]);
});

test("a runtime without a checksum is not downloaded", async ({ drive, sandbox, standIn }) => {
  offerWrongJava(drive, sandbox);
  const instance = await instanceOf(drive, "1.20.1");
  const offer = { name: "jre.tar.gz", link: "https://downloads.test/jre.tar.gz", checksum: " " };
  standIn.faults.reply(hosts.java_runtimes, json([{ binary: { package: offer } }]), { times: 1 });
  expect(await prepareFailure(drive, instance)).toBe("Missing runtime checksum");
  standIn.faults.reply(hosts.java_runtimes, json([]));
  expect(await prepareFailure(drive, instance)).toContain("No compatible Temurin runtime");
  expect(standIn.requests("downloads.test")).toEqual([]);
});

test("the player's own choice of Java is never passed over", async ({ drive, sandbox }) => {
  const path = offerWrongJava(drive, sandbox);
  const explicit = await instanceOf(drive, "1.20.1", { java: { mode: "explicit", path } });
  expect(await prepareFailure(drive, explicit)).toContain("Minecraft requires Java 17; selected Java is 21.");
  const overridden = await instanceOf(drive, "1.20.1", { java_overrides: { 17: "/nowhere/java" } });
  expect(await prepareFailure(drive, overridden)).toBe("Java executable not found");
});

test("the Java probe sees none of the launcher's own variables, nor options for Java", async ({ drive, sandbox }) => {
  const java = offerWrongJava(drive, sandbox);
  const seen = join(sandbox.root, "seen-environment");
  writeFileSync(java, readFileSync(java, "utf8").replace("\n", `\n/usr/bin/env > '${seen}'\n`));
  Object.assign(drive.env, { JAVA_TOOL_OPTIONS: "-Dleaked=1", CLASSPATH: "/leaked" });
  expect(await drive.call<JavaRuntime[]>("java_runtimes")).toMatchObject([{ path: java, major: 21 }]);
  const names = readFileSync(seen, "utf8")
    .split("\n")
    .map((line) => line.split("=")[0]);
  expect(names).toContain("HOME");
  expect(names.filter((name) => name && isKeptFromJava(name))).toEqual([]);
});

test("the editor is told of the versions, runtimes and memory that there are", async ({ drive, sandbox }) => {
  const onPath = offerWrongJava(drive, sandbox);
  drive.env.JAVA_HOME = join(sandbox.root, "java-8");
  installImpostor(join(drive.env.JAVA_HOME, "bin/java"), 8);
  const majors = async () => (await drive.call<JavaRuntime[]>("java_runtimes")).map(({ major }) => major);
  expect(await majors()).toEqual([21, 8]);
  drive.env.JAVA_HOME = join(onPath, "../..");
  await drive.restart();
  expect(await majors()).toEqual([21]);

  const [newest] = await drive.call<GameVersion[]>("game_versions");
  expect(Object.keys(newest ?? {})).toEqual(["id", "url", "sha1", "kind"]);
  expect(newest).toMatchObject({ id: "25w02a", kind: "snapshot" });

  const total = Math.floor(totalmem() / 2 ** 20);
  expect(await drive.call("system_memory")).toBe(total);
  expect(await drive.call("memory_advice", { modded: true })).toMatchObject({ total, requested: 4096 });
});
