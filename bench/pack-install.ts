/** A large pack installed from its archive, against curl fetching its files, unzip unpacking its overrides and a sync. */
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { writeFiles } from "../tests/rig/files";
import { seededBytes, sha1, sha512, zip, type ZipEntries } from "../tests/stand-in";
import { benchmark, timed } from "./rig";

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

  const [fetched, list] = [join(sandbox.root, "fetched"), join(sandbox.root, "curl.conf")];
  writeFileSync(
    list,
    files.map(({ downloads: [url], path }) => `url = ${url}\noutput = ${join(fetched, path)}\n`).join(""),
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

  return {
    target: 1.5,
    launcher: async () => {
      await startEmpty();
      await drive.start();
      return timed(() => drive.call("import_modrinth_pack", { path: archive, optional: true }));
    },
    floor: async () => {
      await startEmpty();
      return timed(async () => {
        await sandbox.run("curl", [
          ..."-sS --fail --parallel --parallel-max 6 --create-dirs --config".split(" "),
          list,
        ]);
        await sandbox.run("unzip", ["-q", "-o", archive, "overrides/*", "-d", fetched]);
        await sync();
      });
    },
  };
});
