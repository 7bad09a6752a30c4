/**
 * A throw-away user. Its environment is built from nothing, so the machine's proxies, session bus and keyring cannot
 * leak in, and whatever was started in it can be found again and ended.
 */
import { execFile, spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import {
  chmodSync,
  lchownSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  realpathSync,
} from "node:fs";
import { rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, relative } from "node:path";
import { promisify } from "node:util";

import { waitFor } from "./wait";

/** `undefined` removes a variable. */
export type Environment = Record<string, string | undefined>;

/** Who a player's programs run as: nobody in particular, and not root. */
export const PLAYER = { uid: 65534, gid: 65534 } as const;

export interface SandboxOptions {
  /**
   * Runs every program of the sandbox as `PLAYER`, who owns the sandbox: what the test writes as root is handed over
   * before each start, but for what `keepForRoot` names. Outside files are only as readable as they are to anyone.
   */
  player?: boolean;
}

export class Sandbox {
  /** Holds the home folder; the rest of it is free for a test's own files. */
  readonly root = realpathSync(mkdtempSync(join(tmpdir(), "velmor-")));
  readonly home = join(this.root, "home");
  readonly dataDir = join(this.home, ".local/share/velmor");
  readonly downloads = join(this.home, "Downloads");
  readonly trash = join(this.home, ".local/share/Trash/files");
  /** Changes apply to the programs started after them. */
  readonly env: Environment;
  readonly player: boolean;
  /** Paths that stay root's, with everything under them, when the sandbox is handed to the player. */
  private readonly rootsOwn = new Set<string>();

  constructor(env: Environment = {}, options: SandboxOptions = {}) {
    this.player = options.player ?? false;
    const [runtime, temporary] = [join(this.root, "run"), join(this.root, "tmp")];
    for (const folder of [this.dataDir, this.downloads, runtime, temporary]) {
      mkdirSync(folder, { recursive: true, mode: 0o700 });
    }
    this.env = {
      PATH: process.env.PATH,
      LANG: "C.UTF-8",
      TZ: "UTC",
      HOME: this.home,
      TMPDIR: temporary,
      XDG_RUNTIME_DIR: runtime,
      VELMOR_DATA_DIR: this.dataDir,
      // Not one of the launcher's own variables, which it keeps from the programs it starts.
      TEST_SANDBOX: this.root,
      // Left unset, GLib would go looking for a bus or launch one.
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${runtime}/no-bus`,
      GIO_USE_VFS: "local",
      GSETTINGS_BACKEND: "memory",
      ASAN_OPTIONS: process.env.ASAN_OPTIONS,
      LSAN_OPTIONS: process.env.LSAN_OPTIONS,
      TSAN_OPTIONS: process.env.TSAN_OPTIONS,
      UBSAN_OPTIONS: process.env.UBSAN_OPTIONS ?? "print_stacktrace=1",
      ...env,
    };
  }

  spawn(program: string, args: string[] = [], env: Environment = {}): ChildProcessWithoutNullStreams {
    const options = { cwd: this.root, env: { ...this.env, ...env } };
    if (!this.player) return spawn(program, args, options);
    this.handOver();
    const { uid, gid } = PLAYER;
    return spawn("setpriv", [`--reuid=${uid}`, `--regid=${gid}`, "--clear-groups", "--", program, ...args], options);
  }

  /** Makes `path`, and all under it, root's for good, as a game server run as root leaves what it saves. */
  keepForRoot(path: string): void {
    this.rootsOwn.add(relative(this.root, path));
    chownTreeToRoot(path);
  }

  /** Gives the player every entry that the test made as root since, but for those kept for root. */
  private handOver(): void {
    giveToPlayer(this.root, (path) => this.rootsOwn.has(relative(this.root, path)));
  }

  /** Runs a program to its end and returns its output. Fails, with its error output, unless it exits with 0. */
  async run(program: string, args: string[] = [], env: Environment = {}): Promise<string> {
    const options = { cwd: this.root, env: { ...this.env, ...env }, maxBuffer: Infinity };
    return (await promisify(execFile)(program, args, options)).stdout;
  }

  /** The live processes that were started in this sandbox, however they were detached since. */
  processes(): { pid: number; parent: number; commandLine: string[] }[] {
    return readdirSync("/proc")
      .filter((pid) => /^\d+$/.test(pid) && processStrings(pid, "environ").includes(`TEST_SANDBOX=${this.root}`))
      .map((pid) => ({
        pid: Number(pid),
        parent: processFigure(Number(pid), "status", "PPid"),
        commandLine: processStrings(pid, "cmdline"),
      }));
  }

  async close(): Promise<void> {
    await waitFor(() => {
      const survivors = this.processes();
      // The youngest first, so that a display outlasts its windows.
      for (const { pid } of survivors.toSorted((a, b) => b.pid - a.pid)) killIfAlive(pid);
      return survivors.length === 0;
    }, "the sandbox's processes to end");
    await rm(this.root, { recursive: true, force: true, maxRetries: 5 });
  }
}

/** Gives the player each entry under `path` that root owns, never following a link, but for what `kept` names, with
 * everything under it. */
function giveToPlayer(path: string, kept: (path: string) => boolean): void {
  const entry = lstatSync(path, { throwIfNoEntry: false });
  if (!entry || kept(path)) return;
  if (entry.uid === 0) lchownSync(path, PLAYER.uid, PLAYER.gid);
  if (entry.isDirectory()) for (const name of readdirSync(path)) giveToPlayer(join(path, name), kept);
}

/** Makes `path` and everything under it root's. */
function chownTreeToRoot(path: string): void {
  const entry = lstatSync(path, { throwIfNoEntry: false });
  if (!entry) return;
  lchownSync(path, 0, 0);
  if (entry.isDirectory()) for (const name of readdirSync(path)) chownTreeToRoot(join(path, name));
}

/** Lets anyone read the file at `path`: for what the test's own services hand to a player's programs. */
export function letAnyoneRead(path: string): void {
  chmodSync(dirname(path), 0o711);
  chmodSync(path, 0o644);
}

function readProcessFile(pid: number | string, file: string): string {
  try {
    return readFileSync(`/proc/${pid}/${file}`, "utf8");
  } catch {
    return ""; // It has ended, or is another user's.
  }
}

function processStrings(pid: string, file: string): string[] {
  return readProcessFile(pid, file).split("\0").slice(0, -1);
}

/** The number on the line `name` of a process's `file` in /proc, or NaN once it has ended. */
export function processFigure(pid: number, file: string, name: string): number {
  return Number(new RegExp(`^${name}:\\s*(\\d+)`, "m").exec(readProcessFile(pid, file))?.[1]);
}

function killIfAlive(pid: number): void {
  try {
    process.kill(pid, "SIGKILL");
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== "ESRCH") throw error;
  }
}
