/**
 * Moving an instance with a large world to another pack version, against one hard link of each of its files into a new
 * folder, a sync, and the removal of a tree as large, on as many threads as help. The world cannot be moved whole
 * into the new version's folder: until that folder has taken the instance's place the old one must stay as it was, as
 * a switch cut short puts it back, so the switch links each file of the world, as the floor does.
 */
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../apps/desktop/ui/src/bridge/types/instances";
import { sha1 } from "../tests/stand-in";
import { Catalogue } from "../tests/stand-in/catalogue";
import { benchmark, counts, fastestCount, figureOf, floorProgram, timed } from "./rig";

const WORLD_FILES = 50_000;
const PER_FOLDER = 1_000;

/** Every 997th file of the world, and its last. */
const SAMPLE = [...Array.from({ length: Math.ceil(WORLD_FILES / 997) }, (_, index) => index * 997), WORLD_FILES - 1];

const chunk = (folder: number, file: number) => Buffer.from(`chunk ${folder} ${file}`);

await benchmark(async ({ drive, standIn, sandbox }) => {
  const catalogue = standIn.service(Catalogue);
  const mod = catalogue.add("alpha");
  const first = catalogue.add("voyage", {
    type: "modpack",
    pack: { files: [mod], overrides: { "config/v.txt": "1" } },
  });
  const second = first.project.addRelease({
    version: "2.0.0",
    pack: { files: [mod], overrides: { "config/v.txt": "2" } },
  });
  const request = (release: typeof first, update: boolean) => ({
    request: { id, update: update ? {} : null, title: "Voyage", source: { modrinth: release.modrinth.id } },
    progress: "p",
  });

  const id = crypto.randomUUID();
  const { installed } = await drive.call<{ installed: Instance }>("install_pack", request(first, false));
  for (let folder = 0; folder < WORLD_FILES / PER_FOLDER; folder++) {
    const region = join(installed.directory, "saves/World/region", `part-${folder}`);
    mkdirSync(region, { recursive: true });
    for (let file = 0; file < PER_FOLDER; file++) writeFileSync(join(region, `r.${file}.mca`), chunk(folder, file));
  }
  const copy = join(sandbox.root, "copy");
  const sync = () => sandbox.run("sync", ["--file-system", sandbox.root]);
  const program = await floorProgram("link-tree");
  const linkAndRemove = async (threads: number) => {
    rmSync(copy, { recursive: true, force: true });
    // Each switch may change the pack's own files, so they are counted anew.
    const files = readdirSync(installed.directory, { recursive: true, withFileTypes: true }).filter(
      (entry) => !entry.isDirectory(),
    ).length;
    await sync();
    const [time, linked] = (await sandbox.run(program, [String(threads), installed.directory, copy])).trim().split(" ");
    if (Number(linked) !== files) throw new Error(`The floor linked ${linked} of the ${files} files`);
    return figureOf(time ?? "") / 1000;
  };
  const threads = await fastestCount(linkAndRemove);
  /** The version that the instance's files and record show, which must be that of `release`, with the world kept. */
  const checkSwitched = async (release: typeof first) => {
    const record = (await drive.call<Instance[]>("instances")).find((instance) => instance.id === id);
    const setting = readFileSync(join(installed.directory, "config/v.txt"), "utf8");
    const expected = release === second ? "2" : "1";
    if (record?.pack?.release_id !== release.modrinth.id || setting !== expected) {
      throw new Error(`The instance shows ${record?.pack?.release_id} and "${setting}" after the switch`);
    }
    // Every file of the world, and a sample of them, the last among it, with the bytes that were written.
    const world = join(installed.directory, "saves/World");
    const files = readdirSync(world, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile());
    if (files.length !== WORLD_FILES) throw new Error(`The world has ${files.length} files of ${WORLD_FILES}`);
    for (const index of SAMPLE) {
      const [folder, file] = [Math.floor(index / PER_FOLDER), index % PER_FOLDER];
      const path = join(world, `region/part-${folder}/r.${file}.mca`);
      const digest = existsSync(path) ? sha1(readFileSync(path)) : "missing";
      if (digest !== sha1(chunk(folder, file))) throw new Error(`${path} came along as ${digest}`);
    }
  };
  let round = 0;

  return {
    measures: "moving an instance with a large world to another pack version",
    floorIs:
      "one hard link of each file into a new folder, a sync, and the removal of as many links, on as many threads as help",
    target: 1.5,
    launcher: async () => {
      await sync();
      const next = round++ % 2 === 0 ? second : first;
      const time = await timed(() => drive.call("install_pack", request(next, true)));
      await checkSwitched(next);
      return time;
    },
    floor: () => linkAndRemove(threads.count),
    remark: () => `the floor tried ${counts(threads)} threads and ran on ${threads.count}`,
  };
});
