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
import { benchmark, fastestThreads, timed, timedWalk } from "./rig";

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
  const first = await refresh();
  if (first.mods.candidates.length !== OBJECTS / 2) throw new Error(`${first.mods.candidates.length} candidates`);
  const threads = await fastestThreads((threads) => timedWalk(sandbox, data, FOLDERS * FILES_PER_FOLDER, threads));
  const before = read();
  let refreshes = 0;

  return {
    measures: "a refresh over 100,000 files",
    floorIs: "one readdir pass with one fstatat per entry, on as many threads as help",
    target: 1.5,
    rounds: 11,
    launcher: async () => {
      let report = first;
      const time = await timed(async () => ((report = await refresh()), refreshes++));
      // The launcher's own files under the data folder may grow; the instance's and the unused objects' may not.
      const counted = ({ instances, mods }: StorageReport) => JSON.stringify({ instances, mods });
      if (counted(report) !== counted(first)) throw new Error(`A refresh counted ${counted(report)}`);
      return time;
    },
    floor: () => timedWalk(sandbox, data, FOLDERS * FILES_PER_FOLDER, threads),
    remark: () =>
      `${first.totalBytes} bytes in the report; ${((read() - before) / refreshes / 1024).toFixed(0)} KiB read ` +
      `by each refresh after the first, against ${(OBJECTS / 2) * 256} KiB of unused objects; the floor ran on ` +
      `${threads} threads`,
  };
});
