/** What the tests of installations share: preparing an instance, and running its plan without signing in. */
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

import type { LaunchPlan } from "../../apps/desktop/ui/src/bridge/types/game";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { scriptGame } from "../stand-in/game";
import { javaImpostor } from "../stand-in/services/adoptium";
import type { Drive } from "./drive";
import { createInstance } from "./instances";
import type { Sandbox } from "./sandbox";

/** A new instance of `gameVersion`, with `changes` saved. */
export async function instanceOf(
  drive: Drive,
  gameVersion: string,
  changes: Partial<Instance> = {},
): Promise<Instance> {
  const instance = await createInstance(drive, crypto.randomUUID(), gameVersion);
  return drive.call<Instance>("save_instance", { instance: { ...instance, ...changes } });
}

/** Installs and verifies, without a launch. */
export function prepare(drive: Drive, { id }: Instance): Promise<LaunchPlan> {
  return drive.call<LaunchPlan>("prepare", { id, launch: false });
}

export function prepareFailure(drive: Drive, { id }: Instance): Promise<string> {
  return drive.failure("prepare", { id, launch: false });
}

/** Plays the game to its end, and returns what it printed. */
export function runPlan(sandbox: Sandbox, plan: LaunchPlan): Promise<string> {
  scriptGame(plan.directory, { then: "quit" });
  return sandbox.run("env", ["--chdir", plan.directory, plan.java.path, ...plan.args]);
}

export function classPath({ args }: LaunchPlan): string[] {
  return args[args.indexOf("-cp") + 1]?.split(":") ?? [];
}

export function cachePath(sandbox: Sandbox, ...names: string[]): string {
  return join(sandbox.dataDir, "cache", ...names);
}

/** Changes a file's bytes in place, and keeps its size and its time to the nanosecond. */
export async function damageUnnoticeably(sandbox: Sandbox, path: string): Promise<void> {
  const stamp = join(sandbox.root, "stamp");
  await sandbox.run("touch", ["--reference", path, stamp]);
  writeFileSync(path, readFileSync(path).reverse());
  await sandbox.run("touch", ["--reference", stamp, path]);
}

/** Puts a program at `path` that passes for Java `major`. */
export function installImpostor(path: string, major: number): void {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, javaImpostor(major), { mode: 0o755 });
}

/** Whether the launcher keeps a variable from a Java that it starts: its own, and those that give Java options. */
export function isKeptFromJava(name: string): boolean {
  return (
    name.startsWith("VELMOR_") || ["JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS", "JDK_JAVA_OPTIONS", "CLASSPATH"].includes(name)
  );
}
