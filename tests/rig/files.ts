/** Arranging files and comparing folders. */
import { lstatSync, mkdirSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { sha1, type Content } from "../stand-in/make/bytes";

/** Writes `files` under `folder`, making the folders between. */
export function writeFiles(folder: string, files: Record<string, Content>): void {
  for (const [name, content] of Object.entries(files)) {
    const path = join(folder, name);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, content);
  }
}

export function readJson<T = unknown>(path: string): T {
  return JSON.parse(readFileSync(path, "utf8")) as T;
}

/** Everything under `folder` but folders, by relative name. Paths stay bytes, as a name need not be UTF-8. */
function* walk(folder: Buffer, prefix = ""): Generator<{ name: string; path: Buffer }> {
  for (const entry of readdirSync(folder, "buffer").sort(Buffer.compare)) {
    const path = Buffer.concat([folder, Buffer.from("/"), entry]);
    if (lstatSync(path).isDirectory()) yield* walk(path, `${prefix}${entry}/`);
    else yield { name: `${prefix}${entry}`, path };
  }
}

export function listFiles(folder: string): string[] {
  return Array.from(walk(Buffer.from(folder)), ({ name }) => name);
}

/** Each file's SHA-1 and each link's target, by relative name: equal snapshots mean equal bytes. */
export function snapshot(folder: string): Record<string, string> {
  return Object.fromEntries(Array.from(walk(Buffer.from(folder)), ({ name, path }) => [name, describe(path)]));
}

function describe(path: Buffer): string {
  const status = lstatSync(path);
  if (status.isSymbolicLink()) return `link to ${readlinkSync(path)}`;
  return status.isFile() ? sha1(readFileSync(path)) : "special file";
}

/** The files under `folder` that hold `text`, such as a secret that none should. */
export function filesContaining(folder: string, text: string): string[] {
  return Array.from(walk(Buffer.from(folder)))
    .filter(({ path }) => lstatSync(path).isFile() && readFileSync(path).includes(text))
    .map(({ name }) => name);
}
