/**
 * A large pack installed from its archive as the page installs it, with a journal, checkpoints and a progress channel,
 * against fetching its mods on as many connections as help, each hashed as its bytes arrive and checked, while as many
 * readers as help unpack its overrides, and a sync.
 */
import { existsSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { PackInstallOutcome } from "../apps/desktop/ui/src/bridge/types/packs";
import { writeFiles } from "../tests/rig/files";
import { seededBytes, sha1, sha512, zip, type ZipEntries } from "../tests/stand-in";
import { benchmark, counts, fastestCount, timed, timedFetch } from "./rig";
import { spoiled } from "./rig/spoil";

const MODS = 300;
const OVERRIDES = 3_000;

const filesUnder = (folder: string) =>
  readdirSync(folder, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile()).length;

function digestOf(path: string): string | undefined {
  try {
    return spoiled("placed-digest", sha1(readFileSync(path)));
  } catch {
    return undefined;
  }
}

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

  const fetched = join(sandbox.root, "fetched");
  // The launcher checks each mod against the digest that the pack gives.
  const mods = files.map(({ downloads, path, hashes }) => ({
    url: downloads[0] ?? "",
    output: join(fetched, path),
    digest: hashes.sha512,
  }));
  const sync = () => sandbox.run("sync", ["--file-system", sandbox.root]);
  const startEmpty = async () => {
    await drive.stop();
    for (const folder of [fetched, join(sandbox.dataDir, "cache"), join(sandbox.dataDir, "games")]) {
      rmSync(folder, { recursive: true, force: true });
    }
    rmSync(join(sandbox.dataDir, "instances.json"), { force: true });
    await sync();
  };

  /** The overrides need no mod, so they are unpacked beside the fetching. */
  const fetchAndUnpack = async ({ connections, readers }: { connections: number; readers: number }) => {
    await startEmpty();
    const unpack = { archive, prefix: "overrides/", folder: fetched, readers };
    const time = await timedFetch(sandbox, {
      files: mods,
      connections,
      check: { digest: "sha512" },
      unpack,
      sync: fetched,
    });
    const unpacked = filesUnder(join(fetched, "overrides"));
    const wrong = Object.entries(overrides).find(
      ([path, bytes]) =>
        !existsSync(join(fetched, path)) || sha1(readFileSync(join(fetched, path))) !== sha1(bytes as Buffer),
    );
    if (unpacked !== OVERRIDES || wrong) {
      throw new Error(
        `The floor unpacked ${unpacked} of the ${OVERRIDES} overrides${wrong ? `, ${wrong[0]} missing or wrong` : ""}`,
      );
    }
    return time;
  };
  // The connections first, beside two readers, then the readers beside those connections.
  const connections = await fastestCount((connections) => fetchAndUnpack({ connections, readers: 2 }), [2, 4, 8, 16]);
  const readers = await fastestCount(
    (readers) => fetchAndUnpack({ connections: connections.count, readers }),
    [1, 2, 4, 8],
  );
  const way = { connections: connections.count, readers: readers.count };

  /** What an installed instance must hold: each mod and each override, with its bytes. */
  const expected = new Map([
    ...files.map(({ path, hashes }) => [path, hashes.sha1] as const),
    ...Object.entries(overrides).map(
      ([path, bytes]) => [path.slice("overrides/".length), sha1(bytes as Buffer)] as const,
    ),
  ]);

  const progress = "progress";
  return {
    measures: "a large pack from its archive, as the page installs it",
    floorIs:
      "fetching its mods on as many connections as help, each hashed as its bytes arrive and checked, as many readers as help unpacking its overrides beside them, and a sync",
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
      const { directory } = outcome.installed;
      const wrong = [...expected].filter(([path, digest]) => digestOf(join(directory, path)) !== digest);
      const placed = filesUnder(join(directory, "mods")) + filesUnder(join(directory, "config"));
      if (wrong.length > 0 || placed !== expected.size) {
        const first = wrong[0] ? `, ${wrong[0][0]} missing or wrong among them` : "";
        throw new Error(`The install placed ${placed} mods and settings of ${expected.size}${first}`);
      }
      return time;
    },
    floor: () => fetchAndUnpack(way),
    remark: () =>
      `the floor tried ${counts(connections)} connections and fetched on ${way.connections}, and tried ` +
      `${counts(readers)} readers and unpacked on ${way.readers}`,
  };
});
