/** A failure of the system underneath reaches the player in a sentence that says what it was about. */
import { readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { CommandFailed, createInstance, describe, expect, sweep, test, writeFiles, type Drive } from "../rig";
import { zip as zipOf, type StandIn } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";

const FABRIC = { kind: "fabric", version: "0.16.9" };
const fabricInstance = async (drive: Drive) => {
  const instance = await createInstance(drive);
  return drive.call<Instance>("save_instance", { instance: { ...instance, loader: FABRIC } });
};

const NO_SPACE = ": No space left on device \\(os error 28\\)";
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
    sentence: (directory: string, step: string) =>
      `Could not ${step} the folder ${join(directory, "mods")}: ` +
      "A file of that name is in the way. Move or rename it, then try again",
    answered: [] as string[],
  },
  {
    what: "an instance folder deleted by other work",
    arrange: (directory: string) => rmSync(directory, { recursive: true }),
    sentence: (directory: string) =>
      `The instance directory ${directory} is missing. Restore it, or delete the instance`,
    // Neither needs the folder: a missing one has a stamp of its own and holds nothing that a plan must take in.
    answered: ["content_membership_stamp", "content_install_plan"],
  },
])("$what is named in the failure of each mod command", async ({ arrange, sentence, answered }, { drive, standIn }) => {
  const version = standIn.service(Catalogue).add("wanted").modrinth.id;
  const { id, directory } = await fabricInstance(drive);
  arrange(directory);
  const failures: Record<string, string> = {};
  const expected: Record<string, string> = {};
  for (const [command, args, step] of [
    ["mods", { id }, "create"],
    ["content_count", { id }, "create"],
    ["check_mod_updates", { id }, "create"],
    ["apply_mod_updates", { id, selected: [], dependencies: [] }, "create"],
    ["open_instance_folder", { id, kind: "mod" }, "create"],
    ["content_membership", { id, kind: "mod" }, "read"],
    ["content_membership_stamp", { id, kind: "mod" }, "read"],
    ["check_project_membership", { id, kind: "mod", projects: ["wanted"] }, "read"],
    ["content_install_plan", { id, kind: "mod", version, curseforge: false }, "read"],
  ] as const) {
    if (answered.includes(command)) continue;
    failures[command] = await drive.failure(command, args);
    expected[command] = sentence(directory, step);
  }
  expect(failures).toEqual(expected);
});

test.for([
  {
    command: "create_instance",
    arrange: async (drive: Drive) => {
      await createInstance(drive, "Old");
      return { name: "New", gameVersion: "1.21.1" };
    },
    // The owner marker and the instance library.
    steps: 2,
    swept: 3,
  },
  {
    command: "import_mod",
    arrange: async (drive: Drive) => {
      const { id } = await fabricInstance(drive);
      const path = join(drive.sandbox.downloads, "Own Mod.jar");
      writeFileSync(path, zipOf({ "fabric.mod.json": "{}" }));
      return { id, path };
    },
    // The copy in the content store, the instance's content list and the records of what the file is; then the
    // index's refresh, which the answer does not wait for.
    steps: 3,
    swept: 35,
  },
  {
    command: "install_content",
    arrange: async (drive: Drive, standIn: StandIn) => {
      const { id } = await fabricInstance(drive);
      const version = standIn.service(Catalogue).add("wanted").modrinth.id;
      return { id, kind: "mod", version, curseforge: false };
    },
    // The download into the content store, the record of its source and the instance's content list; then the index.
    steps: 3,
    swept: 35,
  },
  {
    command: "save_launcher_settings",
    arrange: async (drive: Drive) => ({ settings: await drive.call("launcher_settings") }),
    steps: 1,
    swept: 1,
    // The page is given the outermost sentence alone.
    cause: "",
  },
])(
  "a full disk in $command is reported for the file that it struck",
  async ({ command, arrange, steps, swept, cause = NO_SPACE }, { drive, standIn }) => {
    const args = await arrange(drive, standIn);
    const failures: string[] = [];
    const work = () =>
      drive.call(command, args).catch((error: unknown) => {
        if (!(error instanceof CommandFailed)) throw error;
        failures.push(String(error.error));
      });
    // The writes after the answer fail no command: a command fails at each of its own `steps`.
    expect(await sweep(drive, { mishap: "full-disk", work, check: async () => {} })).toBeGreaterThanOrEqual(swept);
    expect(failures.length).toBeGreaterThanOrEqual(steps);
    // Each names the file it was saving, and no temporary one, and tells what to do.
    const named = new RegExp(
      `(^|: )Could not \\w+ ${drive.sandbox.dataDir}/\\S+\\. Free some disk space and try again${cause}$`,
    );
    const temporary = /\/(\.tmp\w{6}|\.velmor-\w{6}\.tmp)\b/;
    expect(failures.filter((failure) => !named.test(failure) || temporary.test(failure))).toEqual([]);
  },
);

test("a missing file or a name too long is named in the failure", async ({ drive, sandbox }) => {
  const { id, directory } = await fabricInstance(drive);
  // Its name takes all but five of the bytes a name may have: ".disabled" makes it too long.
  const long = `${"a".repeat(246)}.jar`;
  writeFiles(directory, { [`mods/${long}`]: "own", "mods/undone.jar": "own", "resourcepacks/.keep": "" });
  const pack = join(sandbox.downloads, "gone.mrpack");
  const removal = { id, kind: "mod", includeDependents: false, expectedDependents: [], cleanupDependencies: [] };
  const { batch } = await drive.call<{ batch: string }>("remove_content", { ...removal, filename: "undone.jar" });
  await drive.call("undo_content_removal", { id, kind: "mod", batch });
  const receipt = join(directory, "mods/.removed", `${batch}.json`);
  const cases = [
    ["change_mod", { id, filename: "gone.jar", action: "disable" }, "Content not found"],
    ["change_mod", { id, filename: `${"b".repeat(300)}.jar`, action: "enable" }, "Content not found"],
    ["change_content", { id, kind: "resourcepack", filename: "gone.zip", action: "remove" }, "Content not found"],
    [
      "change_mod",
      { id, filename: long, action: "disable" },
      `Could not disable ${join(directory, "mods", long)}. Use a shorter name and try again: ` +
        "File name too long (os error 36)",
    ],
    [
      "import_modrinth_pack",
      { path: pack, optional: true },
      `Could not read ${pack}: No such file or directory (os error 2)`,
    ],
    [
      "preview_pack",
      { path: pack, curseforge: false },
      `Could not read ${pack}: No such file or directory (os error 2)`,
    ],
    [
      "undo_content_removal",
      { id, kind: "mod", batch },
      `This removal can no longer be undone: Could not read ${receipt}: No such file or directory (os error 2)`,
    ],
  ] as const;
  const failures = [];
  for (const [command, args] of cases) failures.push(await drive.failure(command, args));
  expect(failures).toEqual(cases.map(([, , sentence]) => sentence));
  expect(readdirSync(join(directory, "mods")).sort()).toEqual([".removed", long, "undone.jar"].sort());
});
