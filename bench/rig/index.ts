/**
 * What every benchmark shares. Times alone say little about another machine, so the launcher is always set against a
 * floor, the least that the same work costs with the plainest tools, and the two take turns so that a change of load
 * strikes both.
 */
import { execFile } from "node:child_process";
import { appendFileSync, mkdirSync, statSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { promisify } from "node:util";

import { Drive } from "../../tests/rig/drive";
import { buildFolder } from "../../tests/rig/paths";
import { processFigure, Sandbox } from "../../tests/rig/sandbox";
import { StandIn } from "../../tests/stand-in/stand-in";

interface Comparison {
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

/** Runs the benchmark that `arrange` sets up, under the name of its file. */
export async function benchmark(arrange: (rig: Rig) => Promise<Comparison>): Promise<void> {
  const standIn = await StandIn.start();
  const sandbox = new Sandbox(standIn.env);
  const drive = new Drive(sandbox);
  try {
    const row = await compare(basename(process.argv[1] ?? "", ".ts"), await arrange({ standIn, sandbox, drive }));
    await drive.close();
    if (standIn.errors.length > 0) throw standIn.errors[0];
    // scripts/bench gathers these into one table of the whole run; a benchmark that failed a check has no row in it.
    const results = process.env.VELMOR_BENCH_RESULTS;
    if (results) appendFileSync(results, `${JSON.stringify(row)}\n`);
  } finally {
    await sandbox.close();
    await standIn.close();
  }
}

async function compare(name: string, comparison: Comparison): Promise<object> {
  const { target, unit = "ms", rounds = 5 } = comparison;
  const launcherFigures: number[] = [];
  const floorFigures: number[] = [];
  for (let round = 0; round < rounds; round++) {
    launcherFigures.push(await comparison.launcher());
    floorFigures.push(await comparison.floor());
  }
  const [launcher, floor] = [median(launcherFigures), median(floorFigures)];
  const ratio = (launcher / floor).toFixed(2);
  const remark = comparison.remark?.();
  console.log(`${name} ${launcher.toFixed(1)}${unit} ${floor.toFixed(1)}${unit} ratio ${ratio} target ${target}`);
  if (remark) console.log(`  ${remark}`);
  const { measures, floorIs } = comparison;
  return { name, measures, floorIs, target, unit, launcher, floor, ratio, remark, rounds };
}

function median(figures: number[]): number {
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
 * Writes curl configs that fetch each of `files` to its `output`, one for each of `transfers` shares of neighbouring
 * files, at `path` followed by the number of the share, for `fetchingAndChecking` to take.
 */
export function writeFetchShares(path: string, files: { url: string; output: string }[], transfers: number): void {
  const length = Math.ceil(files.length / transfers);
  for (let share = 0; share * length < files.length; share++) {
    const mine = files.slice(share * length, (share + 1) * length);
    const config = mine.map(({ url, output }) => `url = ${url}\noutput = ${output}\n`).join("");
    writeFileSync(`${path}.${String(share).padStart(3, "0")}`, config);
  }
}

/**
 * Shell lines for a floor that fetches the shares that `writeFetchShares` wrote at `shares`, each by a curl of its own
 * on one connection, which names every file once it has arrived to a `hasher` (sha1sum, sha512sum) while the next ones
 * still come: as the launcher's workers check each file as it arrives. A curl for each share costs less than one curl
 * for them all, which decrypts every connection on one thread, and less than smaller shares, which start more curl.
 * The lines fail unless every line of `digests`, written by `writeDigests`, is among what the hashers print. `shares`
 * and `digests` are shell words, such as "$1".
 */
export function fetchingAndChecking(transfers: number, hasher: string, shares: string, digests: string): string {
  // Line-buffered, curl names each file the moment it completes; a hasher takes a few names at a time.
  return `export LC_ALL=C
set -o pipefail
rm -f ${shares}.???.sums
fetch_share() {
  set -o pipefail
  stdbuf -oL curl -sS --no-progress-meter --fail --create-dirs --config "$1" --write-out '%{filename_effective}\\n' |
    xargs -n 8 ${hasher} > "$1.sums"
}
export -f fetch_share
printf '%s\\0' ${shares}.??? | xargs -0 -P ${transfers} -n 1 bash -c 'fetch_share "$0"'
unchecked=$(sort ${shares}.???.sums | comm -13 - ${digests})
[[ -z $unchecked ]] || { echo "Not fetched as expected: $unchecked" >&2; exit 1; }`;
}

/** Writes what `hasher` prints for each of `files`, at `path` and in the order of `fetchingAndChecking`'s sort. */
export function writeDigests(path: string, files: { path: string; digest: string }[]): void {
  writeFileSync(
    path,
    files
      .map(({ path, digest }) => `${digest}  ${path}\n`)
      .toSorted()
      .join(""),
  );
}

/**
 * The least that listing `folder` with each entry's details costs, in milliseconds: a small program that reads the
 * folder once with one `fstatat` for each entry, and times itself. It must find `entries` entries.
 */
export async function timedListing(sandbox: Sandbox, folder: string, entries: number): Promise<number> {
  const [time, , found] = (await sandbox.run(await walkProgram(), ["--flat", folder])).trim().split(" ");
  if (Number(found) !== entries) throw new Error(`The listing found ${found} entries in ${folder}, not ${entries}`);
  return figureOf(time ?? "") / 1000;
}

/**
 * The least that measuring the tree under `folder` costs, in milliseconds: a small program that reads each folder once
 * with one `fstatat` for each entry on four threads, as the launcher walks, and times itself. It must find at least
 * `entries` entries.
 */
export async function timedWalk(sandbox: Sandbox, folder: string, entries: number): Promise<number> {
  const [time, , found] = (await sandbox.run(await walkProgram(), [folder])).trim().split(" ");
  if (!(Number(found) >= entries)) throw new Error(`The walk found ${found} entries under ${folder}, not ${entries}`);
  return figureOf(time ?? "") / 1000;
}

/** The walk of `bench/walk-tree.c`, built with the system's compiler whenever its source is newer. */
async function walkProgram(): Promise<string> {
  const source = join(import.meta.dirname, "../walk-tree.c");
  const program = join(buildFolder, "bench/walk-tree");
  const age = (path: string) => statSync(path, { throwIfNoEntry: false })?.mtimeMs ?? -Infinity;
  if (age(program) < age(source)) {
    mkdirSync(join(buildFolder, "bench"), { recursive: true });
    await promisify(execFile)("cc", ["-O2", "-Wall", "-Wextra", "-Werror", "-pthread", "-o", program, source]);
  }
  return program;
}

function figureOf(output: string): number {
  const figure = Number(output.trim());
  if (output.trim() === "" || !Number.isFinite(figure)) throw new Error(`A floor printed "${output}", not a time`);
  return figure;
}

/**
 * A process's memory in megabytes: what it holds, the most it held since it started or since `resetPeak`, and its fair
 * share of shared pages.
 */
export const memory = {
  resident: (pid: number) => processFigure(pid, "status", "VmRSS") / 1024,
  peak: (pid: number) => processFigure(pid, "status", "VmHWM") / 1024,
  /** The kernel sets the peak back to what the process holds now, and leaves the process as it was. */
  resetPeak: (pid: number) => writeFileSync(`/proc/${pid}/clear_refs`, "5"),
  proportional: (pid: number) => processFigure(pid, "smaps_rollup", "Pss") / 1024,
};
