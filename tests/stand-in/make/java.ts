/** Java classes from sources. The compiler is slow to start, so its output is kept in the build folder. */
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";

import { listFiles, writeFiles } from "../../rig/files";
import { buildFolder } from "../../rig/paths";
import { sha1 } from "./bytes";

const cache = join(buildFolder, "java-classes");

/** The class files of `sources`, by their names in a jar. They run on Java 8 and later. */
export function compileJava(sources: Record<string, string>): Record<string, Buffer> {
  const folder = join(cache, sha1(JSON.stringify(sources)));
  if (!existsSync(folder)) compileInto(folder, sources);
  return Object.fromEntries(listFiles(folder).map((name) => [name, readFileSync(join(folder, name))]));
}

function compileInto(folder: string, sources: Record<string, string>): void {
  mkdirSync(cache, { recursive: true });
  const scratch = mkdtempSync(join(cache, "compiling-"));
  try {
    writeFiles(scratch, sources);
    const options = ["--release", "8", "-Xlint:-options", "-encoding", "UTF-8", "-d", "classes"];
    execFileSync("javac", [...options, ...Object.keys(sources)], { cwd: scratch });
    renameSync(join(scratch, "classes"), folder);
  } catch (error) {
    // Another test file may have been quicker.
    if (!existsSync(folder)) throw error;
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}
