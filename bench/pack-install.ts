/**
 * A large pack installed from its archive as the page installs it, with a journal, checkpoints and a progress channel,
 * against curl fetching its files while sha512sum checks those already fetched and unzip unpacks its overrides, and a
 * sync.
 */
import { rmSync } from "node:fs";
import { join } from "node:path";

import type { PackInstallOutcome } from "../apps/desktop/ui/src/bridge/types/packs";
import { writeFiles } from "../tests/rig/files";
import { seededBytes, sha1, sha512, zip, type ZipEntries } from "../tests/stand-in";
import { benchmark, fetchingAndChecking, timed, timedShell, writeDigests, writeFetchShares } from "./rig";

const MODS = 300;
const OVERRIDES = 3_000;
/** The store's download slots, each fetching one mod at a time and checking it as its bytes arrive. */
const TRANSFERS = 6;
/** unzip needs no file of the downloads, so it unpacks the overrides beside them. */
const FETCH_AND_UNPACK = `unzip -q -o "$2" "overrides/*" -d "$3" & unpacking=$!
${fetchingAndChecking(TRANSFERS, "sha512sum", '"$1"', '"$4"')}
wait "$unpacking"
sync --file-system "$3"`;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const files = Array.from({ length: MODS }, (_, number) => {
    const bytes = seededBytes(`mod ${number}`, 64 * 1024 + number);
    const url = `https://cdn.modrinth.com/data/${String(number).padStart(8, "0")}/versions/AAAAAAAA/mod-${number}.jar`;
    standIn.routes.file(url, bytes);
    return {
      path: `mods/mod-${number}.jar`,
      hashes: { sha1: sha1(bytes), sha512: sha512(bytes) },
      downloads: [url],
      fileSize: bytes.length,
    };
  });
  const overrides: ZipEntries = {};
  for (let number = 0; number < OVERRIDES; number++) {
    overrides[`overrides/config/part-${number % 30}/setting-${number}.toml`] = seededBytes(`override ${number}`, 1024);
  }
  const index = { formatVersion: 1, game: "minecraft", name: "Large", files, dependencies: { minecraft: "1.21.1" } };
  writeFiles(sandbox.root, { "large.mrpack": zip({ "modrinth.index.json": JSON.stringify(index), ...overrides }) });
  const archive = join(sandbox.root, "large.mrpack");

  const [fetched, shares] = [join(sandbox.root, "fetched"), join(sandbox.root, "curl.conf")];
  writeFetchShares(
    shares,
    files.map(({ downloads, path }) => ({ url: downloads[0]!, output: join(fetched, path) })),
    TRANSFERS,
  );
  // The launcher checks each mod against the digest that the pack gives.
  const digests = join(sandbox.root, "sha512");
  writeDigests(
    digests,
    files.map(({ hashes, path }) => ({ path: join(fetched, path), digest: hashes.sha512 })),
  );
  const sync = () => sandbox.run("sync", ["--file-system", sandbox.root]);
  const startEmpty = async () => {
    await drive.stop();
    for (const folder of [fetched, join(sandbox.dataDir, "cache"), join(sandbox.dataDir, "games")]) {
      rmSync(folder, { recursive: true, force: true });
    }
    rmSync(join(sandbox.dataDir, "instances.json"), { force: true });
    await sync();
  };

  const progress = "progress";
  return {
    measures: "a large pack from its archive, as the page installs it",
    floorIs: `${TRANSFERS} curl fetching a share of its mods each, sha512sum checking each mod once it has arrived, unzip of its overrides beside them, and a sync`,
    target: 1.5,
    launcher: async () => {
      await startEmpty();
      await drive.start();
      drive.clearRecord();
      const request = { id: crypto.randomUUID(), title: "large.mrpack", source: { local: archive } };
      let outcome: PackInstallOutcome | undefined;
      const time = await timed(async () => {
        outcome = await drive.call<PackInstallOutcome>("install_pack", { request, progress });
      });
      if (!outcome || !("installed" in outcome)) throw new Error(`The install ended as ${JSON.stringify(outcome)}`);
      if (drive.records(progress).length === 0) throw new Error("The install reported no progress");
      return time;
    },
    floor: async () => {
      await startEmpty();
      return timedShell(sandbox, FETCH_AND_UNPACK, shares, archive, fetched, digests);
    },
  };
});
