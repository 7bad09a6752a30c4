/**
 * What every benchmark shares. Times alone say little about another machine, so the launcher is always set against a
 * floor, the least that the same work costs, done the cheapest way this machine allows, and the two take turns so that
 * a change of load strikes both.
 */
import { execFile } from "node:child_process";
import { appendFileSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { availableParallelism } from "node:os";
import { basename, join } from "node:path";
import { promisify } from "node:util";

import { Drive } from "../../tests/rig/drive";
import { buildFolder, builtProgram } from "../../tests/rig/paths";
import { processFigure, Sandbox } from "../../tests/rig/sandbox";
import { StandIn } from "../../tests/stand-in/stand-in";
import { relayProgram, relayWindowProgram } from "./relay";
import { relayed, spoiled, spoiledCall, spoiling } from "./spoil";

interface Comparison {
  /** The row's name, for a benchmark of more than one figure: its file's name and a word. The file's name by default. */
  name?: string;
  /** For the table of results: what the launcher does, and what its floor is. */
  measures: string;
  floorIs: string;
  /** The highest acceptable ratio. */
  target: number;
  /** "ms" by default. */
  unit?: string;
  /** Five by default. */
  rounds?: number;
  /** One measurement each. They return their figure, so that preparing and cleaning up stay out of it. */
  launcher: () => Promise<number>;
  floor: () => Promise<number>;
  /** A further figure, printed on a line of its own after the last round. */
  remark?: () => string;
}

interface Rig {
  standIn: StandIn;
  sandbox: Sandbox;
  drive: Drive;
}

/**
 * The launcher's answers on their way to the benchmark, which pass as they came unless one kind is to be spoiled; with
 * a kind of the relay's, the launcher runs behind the relay, and its figures are those of the launcher itself.
 */
class SpoilableDrive extends Drive {
  constructor(sandbox: Sandbox) {
    super(sandbox, relayed ? { program: relayProgram(sandbox.root, relayed, builtProgram("velmor-drive")) } : {});
  }

  override get pid(): number {
    const pid = super.pid;
    if (!relayed) return pid;
    const children = readdirSync(`/proc/${pid}/task`).flatMap((task) =>
      readFileSync(`/proc/${pid}/task/${task}/children`, "utf8").split(" ").filter(Boolean).map(Number),
    );
    const launcher = children.find((child) => readFileSync(`/proc/${child}/cmdline`, "utf8").includes("velmor-drive"));
    if (launcher === undefined) throw new Error("The relay runs no launcher");
    return launcher;
  }

  override call<Result = unknown>(command: string, args: object | string = {}): Promise<Result> {
    const result = spoiledCall(command, args, () => super.call(command, args)) as Promise<Result>;
    result.catch(() => {});
    return result;
  }
}

/** The launcher's window `program`, or the relay's program that starts it, for a kind that spoils the window. */
export function relayedWindow(sandbox: Sandbox, program: string): string {
  return relayed ? relayWindowProgram(sandbox.root, relayed, program) : program;
}

/** Runs the benchmark that `arrange` sets up, under the name of its file. */
export async function benchmark(arrange: (rig: Rig) => Promise<Comparison | Comparison[]>): Promise<void> {
  if (spoiling) console.log(`Spoiled on purpose, ${spoiling}`);
  const standIn = await StandIn.start();
  const sandbox = new Sandbox(standIn.env);
  const drive = new SpoilableDrive(sandbox);
  try {
    const rows: object[] = [];
    for (const comparison of [await arrange({ standIn, sandbox, drive })].flat())
      rows.push(await compare(comparison.name ?? basename(process.argv[1] ?? "", ".ts"), comparison));
    await drive.close();
    if (standIn.errors.length > 0) throw standIn.errors[0];
    // scripts/bench gathers these into one table of the whole run; a benchmark that failed a check has no row in it,
    // and a spoiled run's figures are no results at all, so it leaves none.
    const results = process.env.VELMOR_BENCH_RESULTS;
    if (results && !spoiling) appendFileSync(results, rows.map((row) => `${JSON.stringify(row)}\n`).join(""));
  } finally {
    await sandbox.close();
    await standIn.close();
  }
}

async function compare(name: string, comparison: Comparison): Promise<object> {
  const { target, unit = "ms", rounds = 5 } = comparison;
  const launcherFigures: number[] = [];
  const floorFigures: number[] = [];
  // The side that goes first alternates, so that what one side leaves behind (a warm cache, a sync still flushing)
  // falls to each in turn.
  for (let round = 0; round < rounds; round++) {
    if (round % 2 === 0) {
      launcherFigures.push(await comparison.launcher());
      floorFigures.push(await comparison.floor());
    } else {
      floorFigures.push(await comparison.floor());
      launcherFigures.push(await comparison.launcher());
    }
  }
  const [launcher, floor] = [median(launcherFigures), median(floorFigures)];
  const ratio = (launcher / floor).toFixed(2);
  const remark = comparison.remark?.();
  console.log(`${name} ${launcher.toFixed(1)}${unit} ${floor.toFixed(1)}${unit} ratio ${ratio} target ${target}`);
  if (remark) console.log(`  ${remark}`);
  const { measures, floorIs } = comparison;
  return { name, measures, floorIs, target, unit, launcher, floor, ratio, remark, rounds };
}

/** The middle of `figures`, or the mean of the middle two. */
export function median(figures: number[]): number {
  const sorted = figures.toSorted((a, b) => a - b);
  const middle = (sorted.length - 1) / 2;
  return ((sorted[Math.floor(middle)] ?? NaN) + (sorted[Math.ceil(middle)] ?? NaN)) / 2;
}

/** How many milliseconds `work` takes. */
export async function timed(work: () => unknown): Promise<number> {
  const start = performance.now();
  await work();
  return performance.now() - start;
}

/**
 * Runs `script` in one bash that times it itself, with `args` as its "$@" and its output dropped, and gives the
 * milliseconds. A floor's programs start from that shell: started from this process, which can hold the stand-in's
 * hundreds of megabytes, each start costs tens of milliseconds that are the rig's and not the job's.
 */
export async function timedShell(sandbox: Sandbox, script: string, ...args: string[]): Promise<number> {
  const timing = `set -e\nwork() {\n${script}\n}\nstart=\${EPOCHREALTIME/./}\nwork "$@" > /dev/null\necho $((\${EPOCHREALTIME/./} - start))`;
  return figureOf(await sandbox.run("bash", ["-c", timing, "floor", ...args])) / 1000;
}

/**
 * The one of `choices` with which `floor` costs least, from the median of three tries of each: a floor does its job the
 * cheapest way, and which way that is, is this machine's to say.
 */
export async function cheapest<Choice>(
  choices: readonly Choice[],
  floor: (choice: Choice) => Promise<number>,
): Promise<Choice> {
  let fastest: { choice?: Choice; time: number } = { time: Infinity };
  for (const choice of choices) {
    const time = median([await floor(choice), await floor(choice), await floor(choice)]);
    if (time < fastest.time) fastest = { choice, time };
  }
  if (fastest.choice === undefined) throw new Error("No floor could be measured");
  return fastest.choice;
}

/** The count that `fastestCount` chose, and every count that it tried, in order. */
export interface Counted {
  count: number;
  tried: number[];
}

/** How much cheaper a larger count must be than every smaller one for a floor's search to go on to a larger still. */
const HELPS = 0.05;

/**
 * The count of threads (or connections, or readers) among 1, 2, 4, 8 and the cores (or among `choices`) with which
 * `floor` costs least, from the median of three tries of each. While the largest tried is the cheapest by more than
 * `HELPS`, twice as many are tried, up to `most`: so a floor that more threads would help cannot stop short of them.
 * A largest that seems to help is tried three times more, and the count that came nearest, as one burst of load from
 * elsewhere can make any try look cheap, and a search on a loaded machine would otherwise run on to `most`.
 */
export async function fastestCount(
  floor: (count: number) => Promise<number>,
  choices = [1, 2, 4, 8, availableParallelism()],
  most = 64,
): Promise<Counted> {
  const tries = new Map<number, number[]>();
  const time = (count: number) => median(tries.get(count) ?? []);
  const tryCount = async (count: number) => {
    const each = tries.get(count) ?? [];
    tries.set(count, each);
    for (let again = 0; again < 3; again++) each.push(await floor(count));
  };
  for (const count of [...new Set(choices)].toSorted((a, b) => a - b)) await tryCount(count);
  const largest = () => Math.max(...tries.keys());
  const cheapestOf = (counts: number[]) => counts.reduce((best, each) => (time(each) < time(best) ? each : best));
  const largestHelps = () => {
    const smaller = cheapestOf([...tries.keys()].filter((count) => count !== largest()));
    return { smaller, helps: time(largest()) < time(smaller) * (1 - HELPS) };
  };
  const stillHelps = async () => {
    const { smaller, helps } = largestHelps();
    if (!helps || (tries.get(largest())?.length ?? 0) > 3) return helps;
    await tryCount(largest());
    await tryCount(smaller);
    return largestHelps().helps;
  };
  while (largest() < most && (await stillHelps())) await tryCount(Math.min(most, largest() * 2));
  if (largest() >= most && largestHelps().helps) {
    throw new Error(`The floor still cost less on ${largest()}, the most it can use`);
  }
  return { count: cheapestOf([...tries.keys()]), tried: [...tries.keys()].toSorted((a, b) => a - b) };
}

/** "1, 2, 4 and 8", said of the counts that a floor tried. */
export function counts({ tried }: Counted): string {
  return tried.length > 1 ? `${tried.slice(0, -1).join(", ")} and ${tried.at(-1)}` : String(tried[0]);
}

/** A file for `timedFetch` to fetch to `output`; one with no `digest` is fetched in turn with the others, unhashed. */
export interface Fetched {
  url: string;
  output: string;
  digest?: string;
}

interface Fetch {
  files: Fetched[];
  connections: number;
  /** The digest of each file, "sha1" or "sha512"; or the minisign public key and signature of the one file. */
  check: { digest: string } | { publicKey: string; signature: string };
  /** Entries of an archive under `prefix`, unpacked into `folder` by `readers` beside the fetching. */
  unpack?: { archive: string; prefix: string; folder: string; readers: number };
  /** The file system synced at the end, by a folder on it. */
  sync: string;
}

/**
 * The least that fetching `files` and checking each costs, in milliseconds: a small program that fetches them on
 * `connections` threads, each file hashed as its bytes arrive, and times itself. It fails unless it fetched every file
 * and each matched its digest or the signature held.
 */
export async function timedFetch(sandbox: Sandbox, fetch: Fetch): Promise<number> {
  const list = join(sandbox.root, "fetch-list");
  writeFileSync(list, fetch.files.map(({ url, output, digest = "" }) => `${url}\t${output}\t${digest}\n`).join(""));
  const { check, unpack } = fetch;
  const args = [
    ...["--connections", String(fetch.connections), "--list", list, "--sync", fetch.sync],
    ...("digest" in check ? ["--digest", check.digest] : ["--minisign", check.publicKey, check.signature]),
    ...(unpack ? ["--unpack", unpack.archive, unpack.prefix, unpack.folder, String(unpack.readers)] : []),
  ];
  const program = await floorProgram("fetch-check", ["libcurl", "libcrypto", "libzip"]);
  const [time, found] = (await sandbox.run(program, args)).trim().split(" ");
  if (Number(found) !== fetch.files.length) throw new Error(`The floor fetched ${found} of ${fetch.files.length}`);
  return figureOf(time ?? "") / 1000;
}

/**
 * The least that listing `folder` with each entry's details costs, in milliseconds: a small program that reads the
 * folder once and shares one `fstatat` for each entry among `threads`, and times itself. It must find `entries`
 * entries.
 */
export async function timedListing(
  sandbox: Sandbox,
  folder: string,
  entries: number,
  threads: number,
): Promise<number> {
  const program = await floorProgram("walk-tree");
  const [time, , found] = (await sandbox.run(program, ["--flat", String(threads), folder])).trim().split(" ");
  if (Number(found) !== entries) throw new Error(`The listing found ${found} entries in ${folder}, not ${entries}`);
  return figureOf(time ?? "") / 1000;
}

/**
 * The least that measuring the tree under `folder` costs, in milliseconds: a small program that reads each folder once
 * with one `fstatat` for each entry on `threads` threads, and times itself. It gives the bytes of the files it found,
 * a file with more links than one counted once.
 */
export async function timedWalk(
  sandbox: Sandbox,
  folder: string,
  threads: number,
): Promise<{ time: number; bytes: number }> {
  const program = await floorProgram("walk-tree");
  const [time, bytes] = (await sandbox.run(program, [String(threads), folder])).trim().split(" ");
  return { time: figureOf(time ?? "") / 1000, bytes: Number(bytes) };
}

/**
 * The floor program of `bench/<name>.c`, built with the system's compiler, and linked with the pkg-config `packages`,
 * whenever its source is newer.
 */
export async function floorProgram(name: string, packages: string[] = []): Promise<string> {
  const source = join(import.meta.dirname, `../${name}.c`);
  const program = join(buildFolder, "bench", name);
  const age = (path: string) => statSync(path, { throwIfNoEntry: false })?.mtimeMs ?? -Infinity;
  if (age(program) < age(source)) {
    mkdirSync(join(buildFolder, "bench"), { recursive: true });
    const run = promisify(execFile);
    const flags = packages.length > 0 ? (await run("pkg-config", ["--cflags", "--libs", ...packages])).stdout : "";
    const options = ["-O2", "-Wall", "-Wextra", "-Werror", "-pthread", "-o", program, source];
    await run("cc", [...options, ...flags.split(/\s+/).filter(Boolean)]);
  }
  return program;
}

/** The figure that a floor printed, which must be a number. */
export function figureOf(output: string): number {
  const figure = Number(output.trim());
  if (output.trim() === "" || !Number.isFinite(figure)) throw new Error(`A floor printed "${output}", not a time`);
  return figure;
}

/**
 * A process's memory in megabytes: what it holds, the most it held since it started or since `resetPeak`, and its fair
 * share of shared pages.
 */
export const memory = {
  resident: (pid: number) => spoiled("memory", processFigure(pid, "status", "VmRSS") / 1024),
  peak: (pid: number) => spoiled("memory", processFigure(pid, "status", "VmHWM") / 1024),
  /** The kernel sets the peak back to what the process holds now, and leaves the process as it was. */
  resetPeak: (pid: number) => writeFileSync(`/proc/${pid}/clear_refs`, "5"),
  proportional: (pid: number) => spoiled("memory", processFigure(pid, "smaps_rollup", "Pss") / 1024),
};
