/** A first installation, against curl fetching the same files, checking their SHA-1 digests, and a sync. */
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { instanceOf, prepare } from "../tests/rig/installing";
import { benchmark, memory, timed, timedShell } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";

/** The checks run in as many parts as curl has downloads at once, since the launcher checks each file as it comes. */
const PARTS = 8;

const FETCH = `
curl -sS --fail --parallel --parallel-max ${PARTS} --create-dirs --config "$1"
checks=()
for part in "$2".*; do sha1sum --quiet --strict --check "$part" & checks+=($!); done
for check in "\${checks[@]}"; do wait "$check"; done
sync --file-system "$3"`;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const files = publishFullGame(standIn);
  const instance = await instanceOf(drive, FULL_GAME);
  const fetched = join(sandbox.root, "fetched");
  const list = join(sandbox.root, "curl.conf");
  const digests = join(sandbox.root, "sha1");
  const fetchedPath = new Map(files.map(({ url, path }) => [url, join(fetched, path)]));
  for (let part = 0; part < PARTS; part++) {
    const mine = files.filter((_, index) => index % PARTS === part);
    writeFileSync(`${digests}.${part}`, mine.map(({ path, sha1 }) => `${sha1}  ${join(fetched, path)}\n`).join(""));
  }
  /** Whatever the launcher's last installation fetched, the version's documents with the files, is the floor's. */
  const listFetched = () => {
    const urls = standIn.requests().map(({ url }) => url);
    if (urls.length < files.length) throw new Error(`The installation fetched ${urls.length} files`);
    const output = (url: string) => fetchedPath.get(url) ?? join(fetched, "documents", new URL(url).pathname);
    writeFileSync(list, urls.map((url) => `url = ${url}\noutput = ${output(url)}\n`).join(""));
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
    floorIs: "curl fetching the same files, sha1sum checking them, and a sync",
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
      return timedShell(sandbox, FETCH, list, digests, sandbox.root);
    },
    remark: () => `peak memory ${peak.toFixed(0)} MB, target 100`,
  };
});
