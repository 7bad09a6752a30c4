/**
 * A storage refresh over 100,000 files whose unused objects were inspected before, against one walk of the same tree on
 * as many threads as help.
 */
import { linkSync, mkdirSync, statSync, writeFileSync } from "node:fs";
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
const OBJECT_BYTES = 256 * 1024;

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
    const bytes = seededBytes(`object${index}`, OBJECT_BYTES);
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
  const reportFile = join(data, "cache/storage/report-v1.json");
  const reportBytes = () => statSync(reportFile).size;
  let reportCounted = reportBytes();
  const first = await refresh();
  if (first.mods.candidates.length !== OBJECTS / 2) throw new Error(`${first.mods.candidates.length} candidates`);
  // Both count every byte under the data folder. The walk is taken right after the launcher's refresh, which counted
  // the report that it found and then kept its own in its place.
  let latest = first;
  const floorWalk = async (threads: number) => {
    const { time, bytes } = await timedWalk(sandbox, data, threads);
    const [found, counted] = [bytes - reportBytes(), latest.totalBytes - reportCounted];
    if (found !== counted) {
      throw new Error(`The walk found ${found} bytes besides the report, the launcher's refresh ${counted}`);
    }
    return time;
  };
  const threads = await fastestCount(floorWalk);
  /**
   * The two largest categories, each against a walk of its own folders: the instances, whose world each round
   * changes, hold everything under their folder but the objects of the store linked into it, which are the shared
   * downloads', with the rest of the store.
   */
  const games = join(data, "games");
  if (!instance.directory.startsWith(`${games}/`)) throw new Error(`The instance is in ${instance.directory}`);
  const linkedBytes = (OBJECTS / 2) * OBJECT_BYTES;
  const checkCategories = async (report: StorageReport) => {
    const walked = async (folder: string) => (await timedWalk(sandbox, folder, threads.count)).bytes;
    const categories = {
      Instances: (await walked(games)) - linkedBytes,
      "Shared downloads": await walked(join(data, "cache/content")),
    };
    for (const [category, bytes] of Object.entries(categories)) {
      if (report.categories[category] !== bytes) {
        throw new Error(`The category ${category} holds ${report.categories[category]} bytes, its folders ${bytes}`);
      }
    }
  };
  await checkCategories(first);
  const before = read();
  let refreshes = 0;

  return {
    measures: "a refresh over 100,000 files",
    floorIs: "one readdir pass with one fstatat per entry, on as many threads as help",
    target: 1.5,
    rounds: 11,
    launcher: async () => {
      // Each round changes the world by one file of a new size, which a refresh must see.
      const roundBytes = 1000 + 4099 * refreshes;
      writeFileSync(join(instance.directory, "saves/world/round.dat"), Buffer.alloc(roundBytes));
      reportCounted = reportBytes();
      const time = await timed(async () => ((latest = await refresh()), refreshes++));
      // Every byte is in one category, once; the instances' and the unused objects' are those of the first refresh.
      const inCategories = Object.values(latest.categories).reduce((sum, bytes) => sum + bytes, 0);
      if (inCategories !== latest.totalBytes) {
        throw new Error(`The categories hold ${inCategories} bytes of the ${latest.totalBytes} of the refresh`);
      }
      const counted = ({ instances, mods }: StorageReport) => JSON.stringify({ instances, mods });
      const expected = {
        ...first,
        instances: first.instances.map((each) =>
          each.id === instance.id ? { ...each, privateBytes: each.privateBytes + roundBytes } : each,
        ),
      };
      if (counted(latest) !== counted(expected)) {
        throw new Error(`A refresh counted ${counted(latest)}, not ${counted(expected)}`);
      }
      await checkCategories(latest);
      return time;
    },
    floor: () => floorWalk(threads.count),
    remark: () =>
      `${first.totalBytes} bytes in the report, as the floor found; ${((read() - before) / refreshes / 1024).toFixed(0)} KiB read ` +
      `by each refresh after the first, against ${(OBJECTS / 2) * 256} KiB of unused objects; the floor tried ` +
      `${counts(threads)} threads and ran on ${threads.count}`,
  };
});
