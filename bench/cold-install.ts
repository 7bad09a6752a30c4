/**
 * A first installation, against curl fetching the same files while sha1sum checks those already fetched, and a sync.
 */
import { rmSync } from "node:fs";
import { join } from "node:path";

import { instanceOf, prepare } from "../tests/rig/installing";
import { benchmark, fetchingAndChecking, memory, timed, timedShell, writeDigests, writeFetchShares } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";

/** The launcher's file workers, each fetching one file at a time and checking it as its bytes arrive. */
const TRANSFERS = 8;
const FETCH_AND_CHECK = `${fetchingAndChecking(TRANSFERS, "sha1sum", '"$1"', '"$2"')}
sync --file-system "$3"`;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const files = publishFullGame(standIn);
  const instance = await instanceOf(drive, FULL_GAME);
  const fetched = join(sandbox.root, "fetched");
  const shares = join(sandbox.root, "curl.conf");
  const digests = join(sandbox.root, "sha1");
  const fetchedPath = new Map(files.map(({ url, path }) => [url, join(fetched, path)]));
  writeDigests(
    digests,
    files.map(({ path, sha1 }) => ({ path: join(fetched, path), digest: sha1 })),
  );
  /** Whatever the launcher's last installation fetched, the version's documents with the files, is the floor's. */
  const listFetched = () => {
    const urls = standIn.requests().map(({ url }) => url);
    if (urls.length < files.length) throw new Error(`The installation fetched ${urls.length} files`);
    const output = (url: string) => fetchedPath.get(url) ?? join(fetched, "documents", new URL(url).pathname);
    writeFetchShares(
      shares,
      urls.map((url) => ({ url, output: output(url) })),
      TRANSFERS,
    );
  };

  const sync = () => sandbox.run("sync", ["--file-system", sandbox.root]);
  // A first installation finds neither the files, nor the checks of the machine's Java, nor anything made from them.
  const made = ["cache", "runtimes", "natives", "plans"].map((name) => join(sandbox.dataDir, name));
  const startEmpty = async () => {
    await drive.stop();
    for (const folder of [fetched, ...made]) rmSync(folder, { recursive: true, force: true });
    standIn.clearRecord();
    await sync();
  };

  let peak = 0;
  return {
    measures: "a first installation of a version",
    floorIs: `${TRANSFERS} curl fetching a share of the same files each, sha1sum checking each file once it has arrived, and a sync`,
    target: 1.5,
    launcher: async () => {
      await startEmpty();
      await drive.start();
      const time = await timed(() => prepare(drive, instance));
      peak = Math.max(peak, memory.peak(drive.pid));
      listFetched();
      return time;
    },
    floor: async () => {
      await startEmpty();
      return timedShell(sandbox, FETCH_AND_CHECK, shares, digests, sandbox.root);
    },
    remark: () => `peak memory ${peak.toFixed(0)} MB, target 100`,
  };
});
