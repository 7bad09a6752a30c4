/** Moving an instance with a large world to another pack version, against `cp -al`, a sync and `rm -r` of it. */
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../apps/desktop/ui/src/bridge/types/instances";
import { Catalogue } from "../tests/stand-in/catalogue";
import { benchmark, timed, timedShell } from "./rig";

const WORLD_FILES = 50_000;
const PER_FOLDER = 1_000;
const LINK_AND_REMOVE = `
cp -al "$1" "$2"
sync --file-system "$2"
rm -r "$2"`;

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
    for (let file = 0; file < PER_FOLDER; file++)
      writeFileSync(join(region, `r.${file}.mca`), `chunk ${folder} ${file}`);
  }
  const copy = join(sandbox.root, "copy");
  const sync = () => sandbox.run("sync", ["--file-system", sandbox.root]);
  let round = 0;

  return {
    measures: "moving an instance with a large world to another pack version",
    floorIs: "`cp -al`, a sync and `rm -r`",
    target: 1.5,
    launcher: async () => {
      await sync();
      const next = round++ % 2 === 0 ? second : first;
      return timed(() => drive.call("install_pack", request(next, true)));
    },
    floor: async () => {
      rmSync(copy, { recursive: true, force: true });
      await sync();
      return timedShell(sandbox, LINK_AND_REMOVE, installed.directory, copy);
    },
  };
});
