import {
  chmodSync,
  existsSync,
  mkdirSync,
  readFileSync,
  renameSync,
  rmSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { dirname, join } from "node:path";

import type { Instance, JavaRuntime } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { StorageReport } from "../../apps/desktop/ui/src/bridge/types/launcher";
import {
  createInstance,
  describe,
  mountedProgram,
  expect,
  playerTest,
  snapshot,
  sweep,
  test,
  writeFiles,
  type Bind,
  type Drive,
  type Sandbox,
} from "../rig";
import { installImpostor } from "../rig/installing";

const names = async (drive: Drive) => (await drive.call<Instance[]>("instances")).map(({ name }) => name);

test("instances are created, saved and deleted, and survive a restart", async ({ drive, sandbox }) => {
  const first = await createInstance(drive, "First");
  const second = await createInstance(drive, "Second");
  const third = await createInstance(drive, "Third");
  const edited = { ...first, name: "Édité", loader: { kind: "fabric", version: "0.16.10" } };
  expect(await drive.call("save_instance", { instance: { ...edited, unknown: 1 } })).toEqual(edited);

  writeFiles(second.directory, { "saves/Home/level.dat": "a world" });
  expect(await drive.call("delete_instance", { id: second.id })).toBeNull();
  expect(readFileSync(join(sandbox.trash, second.id, "saves/Home/level.dat"), "utf8")).toBe("a world");

  await drive.restart();
  expect(await drive.call("instances")).toEqual([third, edited]);
});

test("without a trash an instance is deleted for good", async ({ drive, sandbox }) => {
  const instance = await createInstance(drive, "A");
  writeFiles(sandbox.home, { ".local/share/Trash": "a file in the way" });
  await drive.call("delete_instance", { id: instance.id });
  expect(existsSync(instance.directory)).toBe(false);
});

/** The launcher in a mount namespace of its own, with the binds. */
const mounted = (
  { sandbox, newDrive }: { sandbox: Sandbox; newDrive: (options?: { program?: string }) => Drive },
  binds: Bind[],
): Drive => newDrive({ program: mountedProgram(sandbox, binds) });

type Outcome = "refused" | "trashed" | "deleted" | "part kept";

interface DeleteCase {
  state: string;
  /** Arranges the state around the instance's folder, with the launcher stopped, and gives the launcher to use. */
  arrange: (context: { sandbox: Sandbox; newDrive: () => Drive }, directory: string) => Drive;
  outcome: Outcome;
  /** What the refusal or the answer must say. */
  says?: (directory: string) => string;
  noTrash?: boolean;
  /** The instance's folder is one the player chose, outside the data folder: on the data folder's drive or another. */
  elsewhere?: "same drive" | "another drive";
  /** A file of what is kept, and what it must still hold. */
  whole?: (sandbox: Sandbox, aside: string) => [string, string];
}

const games = (directory: string) => dirname(directory);
const noFolder = `Nothing in`;

/** The delete, as a player who is not root, of a folder that the trash or the disk may refuse. */
const DELETES: DeleteCase[] = [
  {
    state: "the folder that holds it cannot be written",
    arrange: ({ newDrive }, directory) => (chmodSync(games(directory), 0o555), newDrive()),
    outcome: "refused",
    says: (directory) =>
      `${noFolder} ${directory} was deleted, as the folder ${games(directory)} that holds it cannot be changed. Check that it may be read and written, then try again`,
  },
  {
    state: "it is a mount point of its own",
    arrange: (context, directory) => mounted(context, [["--bind", directory, directory]]),
    outcome: "refused",
    says: (directory) => `${noFolder} ${directory} was deleted, as it is a mount point of its own`,
  },
  {
    state: "it is mounted writable in a read-only folder",
    arrange: (context, directory) =>
      mounted(context, [
        ["--ro-bind", games(directory), games(directory)],
        ["--bind", directory, directory],
      ]),
    outcome: "refused",
    says: (directory) =>
      `${noFolder} ${directory} was deleted, as the folder ${games(directory)} that holds it cannot be changed. Its drive is read-only`,
  },
  {
    state: "it holds a folder of root's",
    arrange: ({ sandbox, newDrive }, directory) => (sandbox.keepForRoot(join(directory, "saves/Server")), newDrive()),
    outcome: "trashed",
  },
  {
    state: "there is no trash",
    arrange: ({ newDrive }) => newDrive(),
    outcome: "deleted",
    noTrash: true,
  },
  {
    state: "there is no trash, and it holds a folder of root's",
    arrange: ({ sandbox, newDrive }, directory) => (sandbox.keepForRoot(join(directory, "saves/Server")), newDrive()),
    outcome: "part kept",
    noTrash: true,
    whole: (_, aside) => [join(aside, "saves/Server/level.dat"), "root's"],
  },
  {
    state: "there is no trash, and a folder of the player's choosing holds a folder of root's",
    arrange: ({ sandbox, newDrive }, directory) => (sandbox.keepForRoot(join(directory, "saves/Server")), newDrive()),
    outcome: "part kept",
    noTrash: true,
    elsewhere: "same drive",
    whole: (_, aside) => [join(aside, "saves/Server/level.dat"), "root's"],
  },
  {
    state: "there is no trash, and a folder of the player's choosing on another drive holds a folder of root's",
    arrange: (context, directory) => {
      context.sandbox.keepForRoot(join(directory, "saves/Server"));
      // A mount of its own, which no rename leaves.
      return mounted(context, [["--bind", dirname(directory), dirname(directory)]]);
    },
    outcome: "part kept",
    noTrash: true,
    elsewhere: "another drive",
    whole: (_, aside) => [join(aside, "saves/Server/level.dat"), "root's"],
  },
  {
    state: "there is no trash, and it holds a mount",
    arrange: (context, directory) => {
      const shared = join(context.sandbox.root, "shared-world");
      writeFiles(shared, { "level.dat": "shared" });
      mkdirSync(join(directory, "saves/Shared"));
      return mounted(context, [["--bind", shared, join(directory, "saves/Shared")]]);
    },
    outcome: "part kept",
    noTrash: true,
    whole: (sandbox) => [join(sandbox.root, "shared-world/level.dat"), "shared"],
  },
];

describe("deleting an instance as a player", () => {
  playerTest.for(DELETES)(
    "when $state: $outcome",
    async ({ arrange, outcome, says, noTrash, elsewhere, whole }, { drive, sandbox, newDrive }) => {
      const created = await createInstance(drive, "Doomed");
      const chosen = join(sandbox.home, elsewhere === "another drive" ? "Drive/Elsewhere" : "Elsewhere");
      const instance = elsewhere
        ? await drive.call<Instance>("save_instance", { instance: { ...created, directory: chosen } })
        : created;
      // The folder it was made in is no longer its own.
      if (elsewhere) rmSync(created.directory, { recursive: true });
      const { id, directory } = instance;
      writeFiles(directory, {
        "options.txt": "fov:1",
        "saves/World/level.dat": "a world",
        "saves/Server/level.dat": "root's",
      });
      if (noTrash) writeFiles(sandbox.home, { ".local/share/Trash": "a file in the way" });
      await drive.stop();
      const launcher = arrange({ sandbox, newDrive }, directory);
      const before = snapshot(directory);
      const answer = await launcher.call("delete_instance", { id }).then(
        () => "",
        (error: { error: string }) => String(error.error),
      );
      const listed = (await launcher.call<Instance[]>("instances")).map(({ id }) => id);
      const aside = join(
        elsewhere === "another drive" ? dirname(directory) : join(sandbox.dataDir, "games"),
        `.velmor-deleting-${id}`,
      );
      const { leftovers } = await launcher.call<StorageReport>("storage_usage");

      if (outcome === "refused") {
        expect(answer).toContain(says!(directory));
        expect(listed).toEqual([id]);
        expect(snapshot(directory)).toEqual(before);
        expect(leftovers).toEqual([]);
        return;
      }
      expect(listed).toEqual([]);
      expect(existsSync(directory)).toBe(false);
      if (outcome === "trashed") {
        expect(answer).toBe("");
        expect(snapshot(join(sandbox.trash, id))).toEqual(before);
      } else if (outcome === "deleted") {
        expect(answer).toBe("");
        expect(existsSync(aside)).toBe(false);
      } else {
        expect(answer).toContain(
          `Doomed is deleted, but part of its folder could not be removed and is kept as ${aside}, shown in Settings under Storage`,
        );
        // The world that root owns, or that was mounted in from elsewhere, is whole.
        const [file, bytes] = whole!(sandbox, aside);
        expect(readFileSync(file, "utf8")).toBe(bytes);
        expect(leftovers).toEqual([{ path: aside, kind: "deleted", bytes: expect.any(Number) }]);
        // The next start tries again, says what it could not remove, and the report still shows it. (A mount that
        // the namespace makes again at the folder's old path is not there for it.)
        if (!file.startsWith(aside)) return;
        await launcher.stop();
        sandbox.keepForRoot(join(aside, "saves/Server"));
        await launcher.start();
        const again = await launcher.call<StorageReport>("storage_usage");
        expect(again.leftovers).toEqual([{ path: aside, kind: "deleted", bytes: expect.any(Number) }]);
        await launcher.stop();
        expect(launcher.stderr).toContain(`What is left of a deleted instance, ${aside}, could not be removed`);
        expect(readFileSync(file, "utf8")).toBe(bytes);
      }
    },
  );
});

test("a second process is refused until the first is gone, even while a child of it lives", async ({
  drive,
  newDrive,
  sandbox,
}) => {
  // The Java probe starts this program, which leaves a process behind that holds what it inherited.
  const java = join(sandbox.root, "java/bin/java");
  installImpostor(java, 17);
  const lingering = join(sandbox.root, "lingering");
  writeFileSync(
    java,
    readFileSync(java, "utf8").replace("\n", `\nsleep 600 </dev/null >/dev/null 2>&1 & echo $! >${lingering}\n`),
  );
  drive.env.JAVA_HOME = dirname(dirname(java));
  await createInstance(drive, "A");
  expect((await drive.call<JavaRuntime[]>("java_runtimes")).map(({ path }) => path)).toContain(java);
  const child = Number(readFileSync(lingering, "utf8"));

  const second = newDrive();
  expect((await second.failToStart()).code).toBe(1);
  expect(second.stderr).toContain("Another Project Velmor process is using this data directory");

  await drive.kill();
  expect(sandbox.processes().map(({ pid }) => pid)).toContain(child);
  expect(await names(second)).toEqual(["A"]);
});

test("the standard data directory is private, and works below a linked home folder", async ({ drive, sandbox }) => {
  const realHome = join(sandbox.root, "real-home");
  renameSync(sandbox.home, realHome);
  symlinkSync(realHome, sandbox.home);
  drive.env.VELMOR_DATA_DIR = undefined;

  const { id, directory } = await createInstance(drive, "A");
  const dataDir = join(realHome, ".local/share/dar.uradorediviro.vezezide");
  expect(directory).toBe(join(dataDir, "games", id));
  expect(statSync(dataDir).mode & 0o777).toBe(0o700);
  await drive.call("open_instance_folder", { id, kind: "shader" });
  expect(existsSync(join(directory, "shaderpacks"))).toBe(true);
});

test.for([
  ["instances.json", '{"schema":1,', "Restore instances.json from a backup. The original file has been preserved: EOF"],
  ["instances.json", '{"schema":2,"instances":7}', "requires a different Project Velmor version (format 2)"],
  ["instances.json", '{"schema":1,"instances":[{}]}', "has been preserved: missing field `id` at line 1 column 27"],
  ["launcher-settings.json", "[".repeat(100_000), "Launcher settings are invalid; the original file was preserved"],
] as const)("an unreadable %s stops the start and stays as it was (%#)", async ([name, text, sentence], { drive }) => {
  const path = join(drive.sandbox.dataDir, name);
  writeFileSync(path, text);
  expect((await drive.failToStart()).code).toBe(1);
  expect(drive.stderr).toContain(sentence);
  expect(readFileSync(path, "utf8")).toBe(text);
});

test("bad arguments give their exact text and start no work", async ({ drive }) => {
  const instance = await createInstance(drive, "A");
  const cases: [command: string, args: object, key: string, reason: string][] = [
    ["create_instance", { name: "B" }, "gameVersion", "command create_instance missing required key gameVersion"],
    ["create_instance", { name: null }, "name", "invalid type: null, expected a string"],
    ["delete_instance", { id: 5 }, "id", "invalid type: integer `5`, expected a formatted UUID string"],
    ["delete_instance", { id: "x" }, "id", "UUID parsing failed: invalid length: found 1"],
    ["save_instance", { instance: { id: instance.id } }, "instance", "missing field `name`"],
    ["save_instance", { instance: { ...instance, loader: { kind: "forge" } } }, "instance", "missing field `version`"],
    [
      "open_instance_folder",
      { id: instance.id, kind: "Shader" },
      "kind",
      "unknown variant `Shader`, expected one of `mod`, `resourcepack`, `datapack`, `shader`",
    ],
  ];
  for (const [command, args, key, reason] of cases) {
    expect(await drive.failure(command, args)).toBe(`invalid args \`${key}\` for command \`${command}\`: ${reason}`);
  }
  expect(await drive.failure("Instances")).toBe("Command Instances not found");
  expect(await drive.call("instances")).toEqual([instance]);
});

test("arguments the page could not have meant are refused by key, under the call's id", async ({ drive }) => {
  const instance = await createInstance(drive, "A");
  const saved = JSON.stringify({ ...instance, name: "B" });
  // A surrogate alone is what a string cut inside an emoji turns into.
  const cases: [command: string, args: string, key: string, reason: string][] = [
    ["create_instance", '{"name":"Sky\\ud83d","gameVersion":"1.21.1"}', "name", "unexpected end of hex escape"],
    [
      "create_instance",
      '{"name":"\\ud83d\\u0041","gameVersion":"1.21.1"}',
      "name",
      "lone leading surrogate in hex escape",
    ],
    ["create_instance", '{"name":"\\udc00","gameVersion":"1.21.1"}', "name", "lone leading surrogate in hex escape"],
    ["save_instance", `{"instance":${saved.replace('"B"', '"B\\ud800"')}}`, "instance", "unexpected end of hex escape"],
    ["create_instance", '{"name":"B","gameVersion":1e400}', "gameVersion", "number out of range"],
    ["create_instance", '["B","1.21.1"]', "name", "invalid type: sequence, expected a map"],
    ["create_instance", '"B"', "name", 'invalid type: string "B", expected a map'],
    ["create_instance", "7", "name", "invalid type: integer `7`, expected a map"],
    ["create_instance", "null", "name", "command create_instance missing required key name"],
    ["delete_instance", "[]", "id", "invalid type: sequence, expected a map"],
  ];
  for (const [command, args, key, reason] of cases) {
    expect(await drive.failure(command, args), args).toBe(
      `invalid args \`${key}\` for command \`${command}\`: ${reason}`,
    );
  }
  expect(await drive.call("instances")).toEqual([instance]);

  // What a command does not ask for, it does not read.
  await drive.call("create_instance", '{"name":"B","gameVersion":"1.21.1","note":"\\ud800","size":1e400}');
  expect((await drive.call<Instance[]>("instances")).map(({ name }) => name).sort()).toEqual(["A", "B"]);
});

test.for(["kill", "full-disk"] as const)(
  "a %s while an instance is created spoils nothing",
  async (mishap, { drive }) => {
    await createInstance(drive, "Old");
    const steps = await sweep(drive, {
      mishap,
      work: () => createInstance(drive, "New"),
      check: async () => expect(await names(drive)).toBeOneOf([["Old"], ["Old", "New"]]),
    });
    expect(steps).toBeGreaterThanOrEqual({ kill: 9, "full-disk": 3 }[mishap]);
  },
);
