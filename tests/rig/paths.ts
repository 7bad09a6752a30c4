/** Where the repository and the programs under test are. */
import { join, resolve } from "node:path";

export const repository = resolve(import.meta.dirname, "../..");
export const buildFolder = resolve(repository, process.env.VELMOR_BUILD ?? "build");

/** The path of a built program. An absolute `name` is taken as it is. */
export function builtProgram(name: string): string {
  return resolve(join(buildFolder, "bin"), name);
}
