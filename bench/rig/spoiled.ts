/**
 * Every benchmark run spoiled under each kind that applies to it, two at a time: each such run must fail, since a
 * benchmark that passes on a wrong answer checks nothing. Names on the command line keep the benchmarks or kinds of
 * those names alone. It fails unless every run failed on the check that its kind must trip, and says of each how it
 * ended.
 */
import { spawn } from "node:child_process";
import { availableParallelism } from "node:os";
import { join } from "node:path";

import { kinds } from "./spoil";

/**
 * The kinds that each benchmark must fail under, each with the words of the check that it must trip: a run holds only
 * when that check is the one that failed, as any other failure (a floor that could not be measured, a crash) says
 * nothing of whether the benchmark would have seen the wrong answer.
 */
const APPLIES: Record<string, Record<string, RegExp>> = {
  verify: {
    "repeated-prepare": /^Error: The check read 0 bytes for the \d+ of the files/,
    "unread-files": /^Error: The check read [\d.]+ bytes for the \d+ of the files/,
    "wrong-digest": /^Error: \S+ was left with the digest [0-9a-f]{40}$/,
  },
  storage: {
    "repeated-refresh": /^Error: The walk found \d+ bytes besides the report, the launcher's refresh \d+$/,
    "doubled-bytes": /^Error: The walk found \d+ bytes besides the report, the launcher's refresh \d+$/,
    "swapped-categories": /^Error: The category (Instances|Shared downloads) holds \d+ bytes, its folders \d+$/,
  },
  "log-flood": {
    "dropped-line": /^Error: Flood line 1 came where 0 was due$/,
    "repeated-prepare": /^Error: 0 flood lines were paged, not 500000$/,
    "more-memory": /^Error: The launcher grew by \d+ MB, more than \d+$/,
  },
  "log-view": {
    "stalled-log": /^Error: The long log stopped growing at line \d+ during a round$/,
    "hidden-line": /^Error: (After step \d+ of scrolling the \w+ log, |The short log of \d+ entries is not whole: )/,
  },
  "log-view-long": {
    "stalled-log": /^Error: \w+'s log stopped growing at line \d+ during a round$/,
    "lost-match": /^Error: \w+'s log showed \d+ matches of /,
    "hidden-line":
      /^Error: \w+'s log showed (flood line \d+ stands where \d+ is due|\d+ flood lines stand, not \d+|.* in place of its one warning)$/,
    "more-memory":
      /^Error: The launcher kept [\d.]+ MB \(-?[\d.]+ MB of it anonymous\) of the reading of \w+'s log, more than \d+ MB$/,
    "more-page-memory":
      /^Error: The web process grew by \d+ MB for the \d+ MB of text that the page holds, more than [\d.]+ times as much$/,
    "more-page-memory-again":
      /^Error: Read again, \w+'s log grew the web process by \d+ MB beyond the library's own, more than [\d.]+ times the \d+ MB of its first reading$/,
    "kept-front": /^Error: The page kept \d+ MiB of the views it left, more than its budget of \d+ MiB$/,
  },
  "content-view": {
    "dropped-row": /^Error: The table of \d+ mods searched for "[^"]*" showed \d+ rows built and \d+ spaced, not \d+$/,
    "foreign-row": /^Error: The table of \d+ mods searched for "[^"]*" showed .*, Unrelated among them/,
  },
  "content-listing": {
    "dropped-row": /^Error: 500 mods were listed with 499 details$/,
    "repeated-listing": /^Error: mod\d+\.jar was listed as Mod number \d+ 1\.\d+\.0, not Mod number \d+ 1\.\d+\.[1-9]/,
    "renamed-mods": /^Error: mod\d+\.jar(\.disabled)? was listed as Unrelated 0\.0\.0, not/,
    "disabled-mods": /^Error: mod\d+\.jar was listed disabled$/,
    "stale-listing": /^Error: mod\d+\.jar(\.disabled)? was listed at \d+ bytes, not \d+$/,
  },
  "screenshot-listing": {
    "dropped-row": /^Error: 1999 screenshots were listed, without \S+\.png and with none$/,
    "repeated-screenshots": /^Error: 2000 screenshots were listed, without 2025-01-02_00\.00\.00_0\.png and with 2025-/,
    "unmeasured-shots": /^Error: \S+\.png was listed at 0 bytes of 0, not [1-9]\d* of [1-9]\d*$/,
  },
  "cold-install": {
    "repeated-prepare": /^Error: The installation fetched \d+ files, not https:\/\//,
    "wrong-digest": /^Error: The installation left versions\/1\.21\.1\/1\.21\.1\.jar with the digest [0-9a-f]{40}$/,
    "more-memory": /^Error: The installation took \d+ MB, more than \d+$/,
    "damaged-install": /^Error: The installation left libraries\/\S+\.jar with the digest [0-9a-f]{40}$/,
  },
  "pack-install": {
    "repeated-install": /^Error: The install reported no progress$/,
    "wrong-digest": /^Error: The install placed \d+ mods and settings of \d+, /,
  },
  "pack-switch": {
    "repeated-install": /^Error: The instance shows \S+ and "1" after the switch$/,
    "lost-world-file": /^Error: The world has 49999 files of 50000$/,
  },
  "self-update": {
    "repeated-update": /^Error: The update ended as current$/,
    "wrong-digest": /^Error: The update kept a package of digest [0-9a-f]+, not [0-9a-f]+$/,
  },
  "start-up": {
    "dropped-row": /^Error: The launcher painted a library of 199 instances that is not the one made$/,
    "renamed-instance": /^Error: The launcher painted a library of 200 instances that is not the one made$/,
  },
  "warm-launch": {
    "repeated-prepare": /^Error: After a launch the game's session was (\d+) of \1, /,
    "unchecked-files": /^Error: A launch with \S+ removed did not fetch it, and left it [0-9a-f]{40}$/,
  },
  "background-memory": {
    "more-memory": /^Error: The launcher held [\d.]+ MB released, (not less than|more than) /,
  },
};

const unknown = Object.values(APPLIES)
  .flatMap((each) => Object.keys(each))
  .filter((kind) => !kinds.includes(kind));
if (unknown.length > 0) throw new Error(`No spoiling ${unknown.join(", ")}`);

const chosen = process.argv.slice(2);
const pairs = Object.entries(APPLIES)
  .flatMap(([name, each]) => Object.entries(each).map(([kind, trips]) => ({ name, kind, trips })))
  .filter(({ name, kind }) => chosen.length === 0 || chosen.includes(name) || chosen.includes(kind));
if (pairs.length === 0) throw new Error(`Nothing to run for ${chosen.join(", ")}`);

/** How one benchmark ended under one kind: its exit code and the line of its errors that says why. */
function run({ name, kind }: { name: string; kind: string }): Promise<{ code: number | null; why: string }> {
  const file = join(import.meta.dirname, "..", `${name}.ts`);
  // No results file: a spoiled run keeps no figures.
  const env = { ...process.env, VELMOR_BENCH_SPOIL: kind, VELMOR_BENCH_RESULTS: "" };
  const child = spawn("tsx", [file], { env, stdio: ["ignore", "ignore", "pipe"] });
  let errors = "";
  child.stderr.on("data", (chunk: Buffer) => (errors += chunk.toString()));
  return new Promise((resolve, reject) => {
    child.on("error", reject);
    child.on("close", (code) => {
      const why = errors.split("\n").find((line) => /^\s*\w*Error\b/.test(line)) ?? errors.trim().split("\n").at(-1);
      resolve({ code, why: why?.trim() ?? "" });
    });
  });
}

const missed: string[] = [];
let next = 0;
const worker = async () => {
  for (let pair; (pair = pairs[next++]);) {
    const { code, why } = await run(pair);
    const said = `${pair.name} under ${pair.kind}`;
    const held = code !== 0 && pair.trips.test(why);
    if (!held) missed.push(said);
    const ended = code === 0 ? "passed, and must not" : `failed (${code}), ${why || "saying nothing"}`;
    console.log(`${said}: ${ended}${code !== 0 && !held ? `; not the check it must trip, ${pair.trips}` : ""}`);
  }
};
await Promise.all(Array.from({ length: Math.min(2, availableParallelism()) }, worker));
if (missed.length > 0) {
  console.error(
    `${missed.length} of ${pairs.length} spoiled runs did not fail on their own check: ${missed.join("; ")}`,
  );
  process.exit(1);
}
console.log(`All ${pairs.length} spoiled runs failed, each on the check that it must trip`);
