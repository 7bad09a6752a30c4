/** The Java side of the stand-in loaders: a main class in front of the game's, an installer, and its one processor. */
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { compileJava } from "../make/java";
import { jar, type ZipEntries } from "../make/zip";

export const LOADER_MAIN_CLASS = "standin.Loader";
/** Begins the line in which the loader names the jar that it was loaded from. */
export const LOADER_STARTED = "Loader started from ";
/** With this variable set, an installer writes half of its file and fails. */
export const BREAK_INSTALLER = "STAND_IN_INSTALLER_BREAKS";

const PROGRAMS = ["Loader", "Installer", "Patcher"] as const;

export function programJar(program: (typeof PROGRAMS)[number], entries: ZipEntries = {}): Buffer {
  const source = (name: string) => readFileSync(join(import.meta.dirname, "standin", `${name}.java`), "utf8");
  const classes = compileJava(Object.fromEntries(PROGRAMS.map((name) => [`${name}.java`, source(name)])));
  const file = `standin/${program}.class`;
  return jar({ [file]: classes[file] as Buffer, ...entries }, { "Main-Class": `standin.${program}` });
}

export const loaderJar = () => programJar("Loader");
