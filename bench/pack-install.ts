/**
 * A large pack installed from its archive as the page installs it, with a journal, checkpoints and a progress channel,
 * against fetching its mods on as many connections as help, each hashed as its bytes arrive and checked, while as many
 * readers as help unpack its overrides, and a sync.
 */
import { existsSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { PackInstallOutcome } from "../apps/desktop/ui/src/bridge/types/packs";
import { writeFiles } from "../tests/rig/files";
import { seededBytes, sha1, sha512, zip, type ZipEntries } from "../tests/stand-in";
import { benchmark, cheapest, timed, timedFetch } from "./rig";

const MODS = 300;
const OVERRIDES = 3_000;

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
    const last = join(fetched, `overrides/config/part-${(OVERRIDES - 1) % 30}/setting-${OVERRIDES - 1}.toml`);
    if (!existsSync(last)) throw new Error("The floor did not unpack the overrides");
    return time;
  };
  const ways = [2, 4, 8].flatMap((connections) => [1, 2, 4].map((readers) => ({ connections, readers })));
  const way = await cheapest(ways, fetchAndUnpack);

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
      const placed = [`mods/mod-${MODS - 1}.jar`, `config/part-${(OVERRIDES - 1) % 30}/setting-${OVERRIDES - 1}.toml`];
      const absent = placed.filter((path) => !existsSync(join(directory, path)));
      if (absent.length > 0) throw new Error(`The install did not place ${absent.join(" and ")}`);
      return time;
    },
    floor: () => fetchAndUnpack(way),
    remark: () => `the floor fetched on ${way.connections} connections and unpacked on ${way.readers} readers`,
  };
});
