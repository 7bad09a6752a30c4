/**
 * Listing the 2,000 screenshots of an instance for the gallery, against reading their folder once with one `fstatat`
 * for each file, shared among as many threads as help.
 */
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ScreenshotList } from "../apps/desktop/ui/src/bridge/types/launcher";
import { createInstance } from "../tests/rig/instances";
import { png } from "../tests/stand-in";
import { benchmark, counts, fastestCount, timed, timedListing } from "./rig";

const SHOTS = 2000;

await benchmark(async ({ drive, sandbox }) => {
  const instance = await createInstance(drive);
  const folder = join(instance.directory, "screenshots");
  mkdirSync(folder, { recursive: true });
  const first = join(folder, "2025-01-01_00.00.00.png");
  writeFileSync(
    first,
    png(64, 36, (x, y) => [x * 4, y * 7, 128, 255]),
  );
  for (let number = 1; number < SHOTS; number++) copyFileSync(first, join(folder, `2025-01-01_00.00.00_${number}.png`));

  const list = () => drive.call<ScreenshotList>("screenshots");
  const listedAll = async () => {
    const listed = (await list()).shots.length;
    if (listed !== SHOTS) throw new Error(`${listed} screenshots were listed`);
  };
  await listedAll();
  const threads = await fastestCount((threads) => timedListing(sandbox, folder, SHOTS, threads));

  return {
    measures: "listing 2,000 screenshots for the gallery",
    floorIs: "one readdir pass with one fstatat per file, on as many threads as help",
    target: 5,
    rounds: 21,
    launcher: () => timed(listedAll),
    floor: () => timedListing(sandbox, folder, SHOTS, threads.count),
    remark: () => `the floor tried ${counts(threads)} threads and ran on ${threads.count}`,
  };
});
