import { chmodSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { type Drive, expect, PLAYER, playerTest, type Sandbox, test } from ".";
import { jar } from "../stand-in";

/** Imports a mod from a folder that only root may enter, and gives who owns the library and how the import ended. */
async function importFromRootsFolder(drive: Drive, sandbox: Sandbox) {
  const id = (await drive.call<{ id: string }>("create_instance", { name: "Mine", gameVersion: "1.21.1" })).id;
  const hidden = join(sandbox.root, "hidden");
  mkdirSync(hidden);
  writeFileSync(join(hidden, "a.jar"), jar({ "fabric.mod.json": '{"id":"a","version":"1"}' }));
  chmodSync(hidden, 0o700);
  sandbox.keepForRoot(hidden);
  await drive.restart();
  const imported = await drive.call("import_mod", { id, path: join(hidden, "a.jar") }).then(
    () => "imported",
    () => "refused",
  );
  return { owner: statSync(join(sandbox.dataDir, "instances.json")).uid, kept: statSync(hidden).uid, imported };
}

playerTest(
  "a player's launcher owns what it makes, and a folder only root may enter refuses it",
  async ({ drive, sandbox }) => {
    expect(await importFromRootsFolder(drive, sandbox)).toEqual({ owner: PLAYER.uid, kept: 0, imported: "refused" });
  },
);

test("root's launcher enters any folder", async ({ drive, sandbox }) => {
  expect(await importFromRootsFolder(drive, sandbox)).toEqual({ owner: 0, kept: 0, imported: "imported" });
});
