/**
 * A first installation, against fetching the same files on as many connections as help, each file hashed as its bytes
 * arrive and checked once complete, and a sync.
 */
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

import { cachePath, instanceOf, prepare } from "../tests/rig/installing";
import { sha1 } from "../tests/stand-in";
import { benchmark, counts, fastestCount, type Fetched, memory, timed, timedFetch } from "./rig";
import { FULL_GAME, publishFullGameAndDocuments } from "./rig/full-game";
import { spoiled } from "./rig/spoil";

/** The most memory that a first installation may take, in megabytes. */
const PEAK_MEMORY = 100;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const { files, documents } = publishFullGameAndDocuments(standIn);
  const instance = await instanceOf(drive, FULL_GAME);
  const fetched = join(sandbox.root, "fetched");
  /**
   * The floor's, from the version's own list and not from what the launcher asked for: each of its documents and each
   * file that they name, once.
   */
  const toFetch: Fetched[] = [
    ...documents.map((url) => ({ url, output: join(fetched, "documents", new URL(url).pathname) })),
    ...files.map(({ url, path, sha1 }) => ({ url, output: join(fetched, path), digest: sha1 })),
  ];
  if (new Set(toFetch.map(({ url }) => url)).size !== toFetch.length) throw new Error("The version names a file twice");
  /** The launcher's installation must have fetched every document and file of the version. */
  const checkFetched = () => {
    const urls = new Set(standIn.requests().map(({ url }) => url));
    const missing = toFetch.filter(({ url }) => !urls.has(url));
    if (missing.length > 0) throw new Error(`The installation fetched ${urls.size} files, not ${missing[0]?.url}`);
  };

  const installedDigest = (path: string) => spoiled("installed-digest", sha1(readFileSync(cachePath(sandbox, path))));
  const sync = () => sandbox.run("sync", ["--file-system", sandbox.root]);
  // A first installation finds neither the files, nor the checks of the machine's Java, nor anything made from them.
  const made = ["cache", "runtimes", "natives", "plans"].map((name) => join(sandbox.dataDir, name));
  const startEmpty = async () => {
    await drive.stop();
    for (const folder of [fetched, ...made]) rmSync(folder, { recursive: true, force: true });
    standIn.clearRecord();
    await sync();
  };

  const fetchAndCheck = async (connections: number) => {
    await startEmpty();
    const check = { digest: "sha1" };
    return timedFetch(sandbox, { files: toFetch, connections, check, sync: sandbox.root });
  };
  await startEmpty();
  await drive.start();
  await prepare(drive, instance);
  checkFetched();
  // Fetching waits on the network more than on the cores, so more connections than cores may help.
  const connections = await fastestCount(fetchAndCheck, [4, 8, 12, 16, 24, 32]);

  let peak = 0;
  return {
    measures: "a first installation of a version",
    floorIs:
      "fetching the version's documents and files, each once, on as many connections as help, each hashed as its bytes arrive and checked, and a sync",
    target: 1.5,
    launcher: async () => {
      await startEmpty();
      await drive.start();
      const time = await timed(() => prepare(drive, instance));
      peak = Math.max(peak, memory.peak(drive.pid));
      if (peak > PEAK_MEMORY) throw new Error(`The installation took ${peak.toFixed(0)} MB, more than ${PEAK_MEMORY}`);
      checkFetched();
      const wrong = files.find(({ path, sha1: digest }) => installedDigest(path) !== digest);
      if (wrong) throw new Error(`The installation left ${wrong.path} with the digest ${installedDigest(wrong.path)}`);
      return time;
    },
    floor: () => fetchAndCheck(connections.count),
    remark: () =>
      `peak memory ${peak.toFixed(0)} MB, at most ${PEAK_MEMORY}; the floor tried ${counts(connections)} connections ` +
      `and fetched on ${connections.count}`,
  };
});
