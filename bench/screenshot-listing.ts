/** Listing the 2,000 screenshots of an instance for the gallery, against `ls -l` of their folder. */
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ScreenshotList } from "../apps/desktop/ui/src/bridge/types/launcher";
import { createInstance } from "../tests/rig/instances";
import { png } from "../tests/stand-in";
import { benchmark, timed } from "./rig";

const SHOTS = 2000;
/** Prints microseconds. A shell takes the time, so that what Node needs to start a program stays out of the floor. */
const TIMED_LS = 'start=${EPOCHREALTIME/./}; ls -l "$0" > /dev/null; echo $((${EPOCHREALTIME/./} - start))';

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
  const listed = (await list()).shots.length;
  if (listed !== SHOTS) throw new Error(`Only ${listed} screenshots were listed`);

  return {
    target: 5,
    rounds: 21,
    launcher: () => timed(list),
    floor: async () => Number(await sandbox.run("bash", ["-c", TIMED_LS, folder])) / 1000,
  };
});
