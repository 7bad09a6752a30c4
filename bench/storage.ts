/**
 * A storage refresh over 100,000 files whose unused objects were inspected before, against one walk of the same tree on
 * as many threads as help.
 */
import { linkSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { StorageReport } from "../apps/desktop/ui/src/bridge/types/launcher";
import { createInstance } from "../tests/rig/instances";
import { processFigure } from "../tests/rig/sandbox";
import { seededBytes, sha512 } from "../tests/stand-in";
import { benchmark, counts, fastestCount, timed, timedWalk } from "./rig";

const FOLDERS = 1000;
const FILES_PER_FOLDER = 99;
/** Half of them linked into the instance, half unused with a known source, so that an inspection would hash them. */
const OBJECTS = 200;

await benchmark(async ({ drive, sandbox }) => {
  // The automatic clean-up would measure the same tree, and hold the storage while it does.
  writeFileSync(join(sandbox.dataDir, "launcher-settings.json"), JSON.stringify({ cacheRetentionDays: null }));
  const instance = await createInstance(drive);
  for (let folder = 0; folder < FOLDERS; folder++) {
    const path = join(instance.directory, "saves/world/region", String(folder));
    mkdirSync(path, { recursive: true });
    for (let file = 0; file < FILES_PER_FOLDER; file++) writeFileSync(join(path, `${file}.mca`), "chunk");
  }
  const data = sandbox.dataDir;
  mkdirSync(join(instance.directory, "mods"), { recursive: true });
  for (let index = 0; index < OBJECTS; index++) {
    const bytes = seededBytes(`object${index}`, 256 * 1024);
    const name = sha512(bytes);
    const folder = join(data, "cache/content/sha512", name.slice(0, 2));
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, name), bytes);
    if (index % 2 === 0) {
      linkSync(join(folder, name), join(instance.directory, "mods", `${index}.jar`));
    } else {
      const sources = join(data, "cache/content/mod-sources", name.slice(0, 2));
      mkdirSync(sources, { recursive: true });
      writeFileSync(join(sources, name), JSON.stringify({ Modrinth: { project: "P", version: `${index}` } }));
    }
  }

  const refresh = () => drive.call<StorageReport>("storage_usage");
  const read = () => processFigure(drive.pid, "io", "rchar");
  // The first refresh writes the report that later ones count among the launcher's files.
  await refresh();
  const first = await refresh();
  if (first.mods.candidates.length !== OBJECTS / 2) throw new Error(`${first.mods.candidates.length} candidates`);
  let latest = first;
  const floorWalk = async (threads: number) => {
    const { time, bytes } = await timedWalk(sandbox, data, threads);
    // The walk is taken right after the launcher's refresh, and both count every byte under the data folder.
    if (bytes !== latest.totalBytes) {
      throw new Error(
        `The walk found ${bytes} bytes under the data folder, the launcher's refresh ${latest.totalBytes}`,
      );
    }
    return time;
  };
  const threads = await fastestCount(floorWalk);
  const before = read();
  let refreshes = 0;

  return {
    measures: "a refresh over 100,000 files",
    floorIs: "one readdir pass with one fstatat per entry, on as many threads as help",
    target: 1.5,
    rounds: 11,
    launcher: async () => {
      const time = await timed(async () => ((latest = await refresh()), refreshes++));
      // Every byte is in one category, once; the instances' and the unused objects' are those of the first refresh.
      const inCategories = Object.values(latest.categories).reduce((sum, bytes) => sum + bytes, 0);
      if (inCategories !== latest.totalBytes) {
        throw new Error(`The categories hold ${inCategories} bytes of the ${latest.totalBytes} of the refresh`);
      }
      const counted = ({ instances, mods }: StorageReport) => JSON.stringify({ instances, mods });
      if (counted(latest) !== counted(first)) throw new Error(`A refresh counted ${counted(latest)}`);
      return time;
    },
    floor: () => floorWalk(threads.count),
    remark: () =>
      `${first.totalBytes} bytes in the report, as the floor found; ${((read() - before) / refreshes / 1024).toFixed(0)} KiB read ` +
      `by each refresh after the first, against ${(OBJECTS / 2) * 256} KiB of unused objects; the floor tried ` +
      `${counts(threads)} threads and ran on ${threads.count}`,
  };
});
