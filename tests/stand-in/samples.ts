/** Documents recorded from the real services. They are not ours to ship, so they live outside the repository. */
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { repository } from "../rig/paths";

const folder = resolve(repository, process.env.VELMOR_SAMPLES ?? "../shared/samples");

export const hasSamples = existsSync(folder);

export function sample(name: string): Buffer {
  return readFileSync(join(folder, name));
}

export function sampleJson<T = unknown>(name: string): T {
  return JSON.parse(sample(name).toString()) as T;
}

/** The names, as `sample` takes them, of the files in `group` that match. None when the samples are absent. */
export function sampleNames(group: string, pattern = /./): string[] {
  const names = hasSamples ? readdirSync(join(folder, group)) : [];
  return names.filter((name) => pattern.test(name)).map((name) => join(group, name));
}
