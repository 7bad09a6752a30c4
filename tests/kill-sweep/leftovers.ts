/** What work cut short may leave under the data directory, which the next start must have cleared. */
import { existsSync, readdirSync } from "node:fs";
import { join, relative } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { Drive } from "../rig/drive";

/**
 * Temporary files and folders of either name, a pack's staging folder and a switch's backup, the mark of an instance
 * not yet stored, a mod update's folder, a receipt still on its way, and the folder of an instance being deleted (the
 * record of its deletion, too, is looked for below).
 */
const LEFTOVER =
  /^\.tmp|\.tmp$|^\.pack-|^\.velmor-pack-unstored$|^\.velmor-mod-update-|\.(removing|restoring)\.json$|^\.velmor-deleting-/;
const BATCH = /^([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})/;

/** Every entry under `folder`, folders too, by relative name; a folder's name ends with "/". */
function entries(folder: string, prefix = ""): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const name = `${prefix}${entry.name}`;
    return entry.isDirectory() ? [`${name}/`, ...entries(join(folder, entry.name), `${name}/`)] : [name];
  });
}

/**
 * What is left anywhere under the data directory once a start has recovered: the names above, a removed file whose
 * batch has no receipt, and a folder in "games" that no instance owns. A start keeps a folder that a record may name
 * in a library moved aside, as that of a creation cut short between its mark's removal and its record, but says so:
 * such a folder counts only when the start was silent about it, and so does what a deletion could not remove, which the
 * start names and the storage report shows. Leaves the launcher stopped.
 */
export async function leftovers(drive: Drive): Promise<string[]> {
  const owned = new Set((await drive.call<Instance[]>("instances")).map(({ directory }) => directory));
  // Stopped, so that a write still under way in the background is not taken for one cut short.
  await drive.stop();
  const { dataDir } = drive.sandbox;
  const all = entries(dataDir);
  const receipts = new Set(all.filter((name) => /\/\.removed\/[^/]+\.json$/.test(name)));
  const games = existsSync(join(dataDir, "games")) ? readdirSync(join(dataDir, "games")) : [];
  const told = (folder: string) =>
    drive.stderr.includes(`No instance names ${folder}, which is kept as it is`) ||
    drive.stderr.includes(`What is left of a deleted instance, ${folder}, could not be removed`);
  const unowned = games
    .map((name) => join(dataDir, "games", name))
    .filter((folder) => !owned.has(folder) && !told(folder))
    .map((folder) => `${relative(dataDir, folder)}/`);
  const left = all.filter((name) => {
    const last = name.replace(/\/$/, "").split("/").at(-1) ?? "";
    // A kept folder keeps its mark too.
    if (last === ".velmor-pack-unstored" && told(join(dataDir, name.slice(0, -last.length - 1)))) return false;
    if (last.startsWith(".velmor-deleting-") && told(join(dataDir, name.replace(/\/$/, "")))) return false;
    if (LEFTOVER.test(last)) return true;
    // The record of a deletion under way stays only while the start tells of what the deletion could not remove.
    const deletion = name.match(/^instance-deletions\/([^/]+)\.json$/);
    if (deletion) return !drive.stderr.includes(`.velmor-deleting-${deletion[1]}, could not be removed`);
    const removed = name.match(/^(.*\/\.removed\/)([^/]+)$/);
    const batch = removed?.[2]?.match(BATCH)?.[1];
    const receipted = [".json", ".held.json"].some((ending) => receipts.has(`${removed?.[1]}${batch}${ending}`));
    return !!removed && !!batch && !last.endsWith(".json") && !receipted;
  });
  return [...new Set([...left, ...unowned])];
}
