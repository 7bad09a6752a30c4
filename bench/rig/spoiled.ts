/**
 * Every benchmark run spoiled under each kind that applies to it, two at a time: each such run must fail, since a
 * benchmark that passes on a wrong answer checks nothing. Names on the command line keep the benchmarks or kinds of
 * those names alone. It fails unless every run failed, and says of each how it ended.
 */
import { spawn } from "node:child_process";
import { availableParallelism } from "node:os";
import { join } from "node:path";

import { kinds } from "./spoil";

/** The kinds that each benchmark must fail under. */
const APPLIES: Record<string, string[]> = {
  verify: ["repeated-prepare", "unread-files", "wrong-digest"],
  storage: ["repeated-refresh", "doubled-bytes"],
  "log-flood": ["dropped-line", "repeated-prepare", "more-memory"],
  "log-view": ["stalled-log", "hidden-line"],
  "log-view-long": ["stalled-log", "lost-match", "hidden-line", "more-memory"],
  "content-view": ["dropped-row", "foreign-row"],
  "content-listing": ["dropped-row", "repeated-listing"],
  "screenshot-listing": ["dropped-row", "repeated-screenshots"],
  "cold-install": ["repeated-prepare", "wrong-digest", "more-memory"],
  "pack-install": ["repeated-install", "wrong-digest"],
  "pack-switch": ["repeated-install"],
  "self-update": ["repeated-update", "wrong-digest"],
  "start-up": ["dropped-row"],
  "warm-launch": ["repeated-prepare"],
  "background-memory": ["more-memory"],
};

const unknown = Object.values(APPLIES)
  .flat()
  .filter((kind) => !kinds.includes(kind));
if (unknown.length > 0) throw new Error(`No spoiling ${unknown.join(", ")}`);

const chosen = process.argv.slice(2);
const pairs = Object.entries(APPLIES)
  .flatMap(([name, each]) => each.map((kind) => ({ name, kind })))
  .filter(({ name, kind }) => chosen.length === 0 || chosen.includes(name) || chosen.includes(kind));
if (pairs.length === 0) throw new Error(`Nothing to run for ${chosen.join(", ")}`);

/** How one benchmark ended under one kind: its exit code and the last line of its errors, which says why. */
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

const passed: string[] = [];
let next = 0;
const worker = async () => {
  for (let pair; (pair = pairs[next++]);) {
    const { code, why } = await run(pair);
    const said = `${pair.name} under ${pair.kind}`;
    if (code === 0) passed.push(said);
    console.log(code === 0 ? `${said}: passed, and must not` : `${said}: failed (${code}), ${why || "saying nothing"}`);
  }
};
await Promise.all(Array.from({ length: Math.min(2, availableParallelism()) }, worker));
if (passed.length > 0) {
  console.error(`${passed.length} of ${pairs.length} spoiled runs passed: ${passed.join("; ")}`);
  process.exit(1);
}
console.log(`All ${pairs.length} spoiled runs failed`);
