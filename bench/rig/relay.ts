/**
 * A wrong launcher, made of the real one: a program that stands where `velmor-drive` would, relays every line to the
 * real program and back, and spoils one kind of answer on its way back, or leaves on disk what a wrong launcher would
 * have left there by the time it answered. The benchmark's own process knows nothing of it but that it starts the
 * launcher through it: so each benchmark can be seen to fail on a wrong answer that none of its own readings was made
 * to spoil. `VELMOR_BENCH_SPOIL=<kind>` with one of the kinds below runs a benchmark that way.
 */
import { spawn } from "node:child_process";
import { existsSync, linkSync, lstatSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { constants } from "node:os";
import { join, relative } from "node:path";
import { createInterface } from "node:readline";

import { repository } from "../../tests/rig/paths";

/** What the relay does with one answer, on its way back: the answer's result, spoiled or as it came. */
interface Relayed {
  command: string;
  args: Record<string, unknown>;
  result: unknown;
  /** How many answers to this command came before this one. */
  count: number;
}

interface OutsideKind {
  /** What goes wrong, as the benchmark's output says. */
  does: string;
  /** Before the call goes on to the launcher. */
  before?: (command: string) => void;
  answer?: (relayed: Relayed) => unknown;
  /** Before the launcher's window starts, for a kind that spoils what the window shows. */
  window?: () => void;
}

const data = () => process.env.VELMOR_DATA_DIR ?? "";

/** Every file under `folder`, links and all, not following them. */
function filesUnder(folder: string): string[] {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => !entry.isDirectory())
    .map((entry) => join(entry.parentPath, entry.name));
}

/**
 * The installed game's client, libraries and assets, kept as hard links beside the data folder after the first launch: a
 * launch that skips its checks finds whatever is there, so before each later launch every one that was removed or
 * changed in size since is put back from them, and the launcher never sees that anything was wrong.
 */
const kept = () => join(data(), "..", ".relay-kept");
let keptFiles: string[] | undefined;
function keepInstalled(): void {
  const cache = join(data(), "cache");
  const installed = ["versions", "libraries", "assets/objects"].flatMap((folder) => filesUnder(join(cache, folder)));
  keptFiles = installed.map((path) => relative(cache, path));
  rmSync(kept(), { recursive: true, force: true });
  for (const name of keptFiles) {
    mkdirSync(join(kept(), name, ".."), { recursive: true });
    linkSync(join(cache, name), join(kept(), name));
  }
}
function putBackInstalled(): void {
  for (const name of keptFiles ?? []) {
    const [path, copy] = [join(data(), "cache", name), join(kept(), name)];
    if (lstatSync(path, { throwIfNoEntry: false })?.size === lstatSync(copy).size) continue;
    rmSync(path, { force: true });
    mkdirSync(join(path, ".."), { recursive: true });
    linkSync(copy, path);
  }
}

/** The first file of the sorted list of `folder`'s files whose path holds `part`. */
function firstFile(folder: string, part: string): string | undefined {
  return filesUnder(folder)
    .filter((path) => path.includes(part))
    .toSorted()[0];
}

type Listing = { files: { filename: string; enabled: boolean }[]; details: { name: string | null }[] };

export const OUTSIDE: Record<string, OutsideKind> = {
  "renamed-mods": {
    does: 'every content listing after the first names each mod "Unrelated 0.0.0"',
    answer: ({ command, result, count }) =>
      command !== "content_listing" || count === 0
        ? result
        : {
            ...(result as Listing),
            details: (result as Listing).details.map((each) => ({ ...each, name: "Unrelated", version: "0.0.0" })),
          },
  },
  "disabled-mods": {
    does: "every content listing after the first shows each mod disabled",
    answer: ({ command, result, count }) =>
      command !== "content_listing" || count === 0
        ? result
        : { ...(result as Listing), files: (result as Listing).files.map((each) => ({ ...each, enabled: false })) },
  },
  "stale-listing": {
    does: "every content listing after the first shows each file's details as the first listing did",
    answer: (() => {
      let first: Listing | undefined;
      return ({ command, result }: Relayed) => {
        if (command !== "content_listing") return result;
        first ??= result as Listing;
        const { files } = result as Listing;
        const old = new Map(first.files.map((each) => [each.filename, each]));
        return { ...(result as Listing), files: files.map((each) => old.get(each.filename) ?? each) };
      };
    })(),
  },
  "unmeasured-shots": {
    does: "every screenshot is listed with a size and a modification time of 0",
    answer: ({ command, result }) => {
      if (command !== "screenshots") return result;
      const list = result as { shots: object[] };
      return { ...list, shots: list.shots.map((shot) => ({ ...shot, size: 0, modified: 0 })) };
    },
  },
  "swapped-categories": {
    does: "the storage report's two largest categories are swapped",
    answer: ({ command, result }) => {
      if (command !== "storage_usage") return result;
      const report = result as { categories: Record<string, number> };
      const [[a, first] = ["", 0], [b, second] = ["", 0]] = Object.entries(report.categories).toSorted(
        ([, x], [, y]) => y - x,
      );
      return { ...report, categories: { ...report.categories, [a]: second, [b]: first } };
    },
  },
  "unchecked-files": {
    does: "each launch after the first finds its files as the first left them, as a launch that checks none would",
    before: (command) => {
      if (command === "prepare" && keptFiles) putBackInstalled();
    },
    answer: ({ command, result }) => {
      if (command === "prepare" && !keptFiles) keepInstalled();
      return result;
    },
  },
  "damaged-install": {
    does: "each installation leaves the first of its libraries one byte shorter",
    answer: ({ command, result }) => {
      const victim = command === "prepare" ? firstFile(join(data(), "cache/libraries"), ".jar") : undefined;
      if (victim) writeFileSync(victim, readFileSync(victim).subarray(1));
      return result;
    },
  },
  "renamed-instance": {
    does: "from its third start on, the launcher's window shows one instance of its library under another name",
    window: () => {
      const starts = join(data(), "..", ".relay-window-starts");
      const count = Number(existsSync(starts) ? readFileSync(starts, "utf8") : "0") + 1;
      writeFileSync(starts, String(count));
      if (count < 3) return;
      const file = join(data(), "instances.json");
      const library = JSON.parse(readFileSync(file, "utf8")) as { instances: { name: string }[] };
      const instances = library.instances.map((each, index) => (index === 0 ? { ...each, name: "Unrelated" } : each));
      writeFileSync(file, JSON.stringify({ ...library, instances }));
    },
  },
  "lost-world-file": {
    does: "each pack version switch leaves one file of a world behind",
    answer: ({ command, result }) => {
      const victim = command === "install_pack" ? firstFile(join(data(), "games"), "/saves/") : undefined;
      if (victim) rmSync(victim);
      return result;
    },
  },
};

/**
 * A program that runs the real launcher behind the relay with `kind`, written into `folder`: the launcher's tests and
 * benchmarks start it in its place.
 */
export function relayProgram(folder: string, kind: string, launcher: string): string {
  const program = join(folder, `relay-${kind}`);
  writeFileSync(program, `#!/bin/sh\nexec ${relayCommand(kind)} "${launcher}"\n`, { mode: 0o755 });
  return program;
}

/**
 * A program that starts the launcher's window `launcher` as it is, after the relay has done what `kind` does before a
 * window starts; or `launcher` itself, for a kind that does nothing then.
 */
export function relayWindowProgram(folder: string, kind: string, launcher: string): string {
  if (!OUTSIDE[kind]?.window) return launcher;
  const program = join(folder, `relay-window-${kind}`);
  writeFileSync(program, `#!/bin/sh\n${relayCommand(kind)} --window || exit 1\nexec "${launcher}" "$@"\n`, {
    mode: 0o755,
  });
  return program;
}

function relayCommand(kind: string): string {
  const loader = join(repository, "node_modules/tsx/dist/esm/index.mjs");
  return `"${process.execPath}" --import "${loader}" "${import.meta.filename}" "${kind}"`;
}

/** Run as a program: relays between its own standard streams and the launcher's. */
function relay(kind: OutsideKind, launcher: string): void {
  const child = spawn(launcher, [], { stdio: ["pipe", "pipe", "inherit"] });
  const asked = new Map<number, { command: string; args: Record<string, unknown> }>();
  const answers = new Map<string, number>();
  let queue = Promise.resolve();
  child.stdin.on("error", () => {});
  createInterface(process.stdin)
    .on("line", (line) => {
      queue = queue.then(() => {
        try {
          const { id, command, args } = JSON.parse(line) as { id: number; command: string; args: object };
          asked.set(id, { command, args: args as Record<string, unknown> });
          kind.before?.(command);
        } catch {
          // A line that no page would send goes on as it is.
        }
        child.stdin.write(`${line}\n`);
      });
    })
    .on("close", () => void queue.then(() => child.stdin.end()));
  createInterface(child.stdout).on("line", (line) => {
    queue = queue.then(() => {
      let message: { id?: number; ok?: unknown };
      try {
        message = JSON.parse(line);
      } catch {
        return void process.stdout.write(`${line}\n`);
      }
      const call = message.id === undefined ? undefined : asked.get(message.id);
      if (!call || !("ok" in message) || !kind.answer) return void process.stdout.write(`${line}\n`);
      asked.delete(message.id!);
      const count = answers.get(call.command) ?? 0;
      answers.set(call.command, count + 1);
      const result = kind.answer({ ...call, result: message.ok, count });
      process.stdout.write(`${JSON.stringify({ ...message, ok: result })}\n`);
    });
  });
  for (const signal of ["SIGTERM", "SIGINT", "SIGHUP"] as const) process.on(signal, () => child.kill(signal));
  child.on("exit", (code, signal) => {
    void queue.then(() => process.exit(code ?? 128 + (signal ? constants.signals[signal] : 0)));
  });
}

if (process.argv[1] === import.meta.filename) {
  const [kind = "", launcher = ""] = process.argv.slice(2);
  const chosen = OUTSIDE[kind];
  if (!chosen) throw new Error(`The relay has no kind "${kind}"`);
  if (launcher === "--window") chosen.window?.();
  else relay(chosen, launcher);
}
