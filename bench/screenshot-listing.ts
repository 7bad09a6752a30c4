/**
 * Listing the 2,000 screenshots of an instance for the gallery, against reading their folder once with one `fstatat`
 * for each file, shared among as many threads as help.
 */
import { lstatSync, mkdirSync, readFileSync, renameSync, utimesSync, writeFileSync } from "node:fs";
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
  // Each of its own size and time, so that a listing that gives one file's figures for another's is told apart.
  const picture = readFileSync(first);
  utimesSync(first, 1735689600, 1735689600);
  for (let number = 1; number < SHOTS; number++) {
    const path = join(folder, `2025-01-01_00.00.00_${number}.png`);
    writeFileSync(path, Buffer.concat([picture, Buffer.alloc(number % 251)]));
    const time = 1735689600 + number * 61.007;
    utimesSync(path, time, time);
  }

  const names = new Set([
    "2025-01-01_00.00.00.png",
    ...Array.from({ length: SHOTS - 1 }, (_, number) => `2025-01-01_00.00.00_${number + 1}.png`),
  ]);

  const list = () => drive.call<ScreenshotList>("screenshots");
  /** Every screenshot in the folder, by its name, and no other, each with the size and the time that it has there. */
  const listedAll = ({ shots }: ScreenshotList) => {
    const listed = new Set(shots.map(({ filename }) => filename));
    const missing = [...names].filter((name) => !listed.has(name));
    const foreign = [...listed].filter((name) => !names.has(name));
    if (shots.length !== SHOTS || missing.length > 0 || foreign.length > 0) {
      const [lost = "none", extra = "none"] = [missing[0], foreign[0]];
      throw new Error(`${shots.length} screenshots were listed, without ${lost} and with ${extra}`);
    }
    for (const { filename, size, modified } of shots) {
      const found = lstatSync(join(folder, filename), { bigint: true });
      const milliseconds = Number(found.mtimeNs / 1_000_000n);
      if (size !== Number(found.size) || modified !== milliseconds) {
        throw new Error(`${filename} was listed at ${size} bytes of ${modified}, not ${found.size} of ${milliseconds}`);
      }
    }
  };
  listedAll(await list());
  let round = 0;
  /** Each round one screenshot takes a new name, which a listing must show, and not the old. */
  const renameOne = () => {
    const old = [...names][(round * 997) % SHOTS]!;
    const renamed = `2025-01-02_00.00.00_${round++}.png`;
    renameSync(join(folder, old), join(folder, renamed));
    names.delete(old);
    names.add(renamed);
  };
  const threads = await fastestCount((threads) => timedListing(sandbox, folder, SHOTS, threads));

  return {
    measures: "listing 2,000 screenshots for the gallery",
    floorIs: "one readdir pass with one fstatat per file, on as many threads as help",
    target: 5,
    rounds: 21,
    launcher: async () => {
      renameOne();
      let listing: ScreenshotList | undefined;
      const time = await timed(async () => (listing = await list()));
      listedAll(listing!);
      return time;
    },
    floor: () => timedListing(sandbox, folder, SHOTS, threads.count),
    remark: () => `the floor tried ${counts(threads)} threads and ran on ${threads.count}`,
  };
});
