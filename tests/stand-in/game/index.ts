/** The stand-in game: a small Java program that a real JVM runs in place of the client. */
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { writeFiles } from "../../rig/files";
import { waitFor } from "../../rig/wait";
import { compileJava } from "../make/java";
import { jar, type ZipEntries } from "../make/zip";

export const GAME_MAIN_CLASS = "standin.Game";

/** Without a script the game logs its start, joins a world, takes a screenshot and plays until it is stopped. */
export interface GameScript {
  /** What it does once it has started. "hang" ignores the request to end; "quit" closes as a player would close it. */
  then?: "play" | "quit" | "crash" | "hang";
  /** Ends with this code before it does anything else. */
  exitAtOnce?: number;
  /** Logs this many lines that end in "Flood line <index>". */
  flood?: number;
  /** Once it has joined, goes on with the flood's lines, one every this many milliseconds, while it runs. */
  trickle?: number;
  /** Joined unless the launcher names a destination. */
  world?: string;
  server?: string;
  /** Logs its access token, as some mods and old versions do. */
  leakToken?: boolean;
}

/** What the game saw of its own start. */
interface GameReport {
  jvmArgs: string[];
  args: string[];
  environment: string[];
}

/** The last line of a start. */
export const GAME_READY = "Player joined the game";

function gameClasses(): Record<string, Buffer> {
  const folder = join(import.meta.dirname, "standin");
  return compileJava(
    Object.fromEntries(readdirSync(folder).map((name) => [name, readFileSync(join(folder, name), "utf8")])),
  );
}

/** A client jar. */
export function gameJar(version = "1.21.1", protocol = 767, more: ZipEntries = {}): Buffer {
  const description = JSON.stringify({ id: version, protocol_version: protocol });
  return jar({ ...gameClasses(), "version.json": description, ...more });
}

/** Applies to the games that start in `directory` from now on. */
export function scriptGame(directory: string, script: GameScript): void {
  const lines = Object.entries(script).map(([key, value]) => `${key}=${value}\n`);
  writeFiles(directory, { "stand-in/script.properties": lines.join("") });
}

/** Of the latest game that started in `directory`; waits for the first. */
export async function gameReport(directory: string): Promise<GameReport> {
  const list = (name: string) =>
    readFileSync(join(directory, "stand-in", name), "utf8")
      .split("\0")
      .slice(0, -1);
  await waitFor(() => existsSync(join(directory, "stand-in/reported")), "the game's report");
  return { jvmArgs: list("jvm-args"), args: list("args"), environment: list("environment") };
}

export interface Join {
  type: "singleplayer" | "multiplayer" | "realms";
  id: string;
  name?: string;
  lastPlayedTime?: string;
}

/** Leaves the Quick Play history that a game would, without running one. */
export function noteJoins(instance: { directory: string; game_version: string }, joins: Join[]): void {
  const lastPlayedTime = new Date().toISOString();
  const entries = joins.map((each) => ({ name: each.id, lastPlayedTime, gamemode: "survival", ...each }));
  writeFiles(instance.directory, { [`quickPlay/velmor/${instance.game_version}.json`]: JSON.stringify(entries) });
}
