/** A failure of the system underneath reaches the player in a sentence that says what it was about. */
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { CommandFailed, createInstance, describe, expect, sweep, test, writeFiles, type Drive } from "../rig";

const FABRIC = { kind: "fabric", version: "0.16.9" };
const INSTANCE_ID = "0b0e0a6c-3a53-4a8e-9d1e-6f7c2b1a9e55";

describe("a state file that cannot be read", () => {
  test.for([
    {
      file: "accounts.json",
      text: '{"schema":1,"accounts":[',
      sentence: (path: string) =>
        `Invalid saved account catalog ${path}. Restore it from a backup, or move it away and sign in again. ` +
        "The original file has been preserved: EOF",
    },
    {
      file: `pack-installs/${INSTANCE_ID}/request.json`,
      text: '{"id":"',
      sentence: (path: string) =>
        "Could not recover interrupted modpack installation: " +
        `The record ${path} of an interrupted modpack installation is damaged. The original file has been preserved; ` +
        `delete the folder ${join(path, "..")} to discard that installation: EOF`,
    },
  ])(
    "stops the start, names $file and what to do, and stays as it was",
    async ({ file, text, sentence }, { drive }) => {
      const path = join(drive.sandbox.dataDir, file);
      writeFiles(drive.sandbox.dataDir, { [file]: text });
      expect((await drive.failToStart()).code).toBe(1);
      expect(drive.stderr).toContain(sentence(path));
      expect(readFileSync(path, "utf8")).toBe(text);
    },
  );

  test("of an instance's content names the file and keeps it", async ({ drive }) => {
    const instance = await createInstance(drive);
    const { id, directory } = instance;
    await drive.call("save_instance", { instance: { ...instance, loader: FABRIC } });
    const damaged = '[{"path":"mods/own.jar","sha512":"ab';
    writeFiles(directory, { "mods/own.jar": "own", ".velmor-content.json": damaged });
    const path = join(directory, ".velmor-content.json");
    for (const command of ["mods", "check_mod_updates"]) {
      const failure = await drive.failure(command, { id });
      expect(failure, command).toMatch(/^Could not read the content list /);
      expect(failure, command).toContain(`${path}. Restore it from a backup, or delete it`);
      expect(failure, command).toContain("The original file has been preserved: EOF while parsing a string");
    }
    expect(readFileSync(path, "utf8")).toBe(damaged);
  });
});

test.for([
  {
    what: "a file where the mods folder belongs",
    arrange: (directory: string) => writeFiles(directory, { mods: "not a folder" }),
    sentence: (directory: string) =>
      `Could not create the folder ${join(directory, "mods")}: ` +
      "A file of that name is in the way. Move or rename it, then try again",
  },
  {
    what: "an instance folder deleted by other work",
    arrange: (directory: string) => rmSync(directory, { recursive: true }),
    sentence: (directory: string) =>
      `The instance directory ${directory} is missing. Restore it, or delete the instance`,
  },
])("$what is named in the failure of each mod command", async ({ arrange, sentence }, { drive }) => {
  const created = await createInstance(drive);
  const { id, directory } = await drive.call<Instance>("save_instance", { instance: { ...created, loader: FABRIC } });
  arrange(directory);
  for (const [command, args] of [
    ["mods", { id }],
    ["content_count", { id }],
    ["check_mod_updates", { id }],
    ["apply_mod_updates", { id, selected: [], dependencies: [] }],
  ] as const) {
    expect(await drive.failure(command, args), command).toBe(sentence(directory));
  }
});

test("a full disk while an instance is created is reported for the file that it struck", async ({ drive }) => {
  await createInstance(drive, "Old");
  const failures: string[] = [];
  const create = (drive: Drive) =>
    drive.call("create_instance", { name: "New", gameVersion: "1.21.1" }).catch((error: unknown) => {
      if (!(error instanceof CommandFailed)) throw error;
      failures.push(String(error.error));
    });
  const steps = await sweep(drive, { mishap: "full-disk", work: () => create(drive), check: async () => {} });
  // The owner marker and the instance library at least; a write of background work may be struck as well.
  expect(steps).toBeGreaterThanOrEqual(2);
  expect(failures.length).toBeGreaterThanOrEqual(2);
  for (const failure of failures) {
    expect(failure).toMatch(new RegExp(`^Could not \\w+ ${drive.sandbox.dataDir}/\\S+: .*No space left on device`));
  }
});
