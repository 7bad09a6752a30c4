/** A first installation, against curl fetching the same files and a sync. */
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { cachePath, instanceOf, prepare } from "../tests/rig/installing";
import { benchmark, memory, timed, timedShell } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";

const FETCH = `
curl -sS --fail --parallel --parallel-max 8 --create-dirs --config "$1"
sync --file-system "$2"`;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const files = publishFullGame(standIn);
  const instance = await instanceOf(drive, FULL_GAME);
  const [fetched, list] = [join(sandbox.root, "fetched"), join(sandbox.root, "curl.conf")];
  writeFileSync(list, files.map(({ url, path }) => `url = ${url}\noutput = ${join(fetched, path)}\n`).join(""));

  const sync = () => sandbox.run("sync", ["--file-system", sandbox.root]);
  const startEmpty = async () => {
    await drive.stop();
    for (const folder of [fetched, cachePath(sandbox)]) rmSync(folder, { recursive: true, force: true });
    standIn.clearRecord();
    await sync();
  };

  let peak = 0;
  return {
    measures: "a first installation of a version",
    floorIs: "curl fetching the same files, and a sync",
    target: 1.5,
    launcher: async () => {
      await startEmpty();
      await drive.start();
      const time = await timed(() => prepare(drive, instance));
      peak = Math.max(peak, memory.peak(drive.pid));
      return time;
    },
    floor: async () => {
      await startEmpty();
      return timedShell(sandbox, FETCH, list, sandbox.root);
    },
    remark: () => `peak memory ${peak.toFixed(0)} MB, target 100`,
  };
});
