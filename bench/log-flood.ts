/**
 * A game that floods its log with 500,000 lines while the log is paged, against the same game, with the same flags,
 * whose output one small reader takes in.
 */
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { LaunchPlan, LiveLogPage, RunStatus } from "../apps/desktop/ui/src/bridge/types/game";
import { signIn } from "../tests/rig/sign-in";
import { instanceOf, prepare } from "../tests/rig/installing";
import { scriptGame } from "../tests/stand-in/game";
import { benchmark, cheapest, floorProgram, median, memory, timed, timedShell } from "./rig";

const LINES = 500_000;
/** The most that the launcher may grow by while it pages the flood, in megabytes. */
const MOST_GROWTH = 50;
/**
 * Where the game's output goes, the cheapest of these. Written straight to a file, each of its half a million writes
 * costs the file system's bookkeeping on the disk, which the load of the machine sways by hundreds of milliseconds, and
 * can cost more than the launcher's whole road, a pipe that the launcher drains. The floor's reader takes the output in
 * large blocks and counts the flood lines, each of which must come in its turn, as the launcher must take in every line
 * in order, but keeps none. The remark gives what each way cost in this run beside the launcher's rounds.
 */
const GAME_TO_READER = {
  "a file": 'cd "$2" && "${@:4}" > "$1"',
  "a pipe to `cat` and a file": 'cd "$2" && "${@:4}" | cat > "$1"',
  "a pipe to a reader": 'cd "$2" && "${@:4}" | "$3" "Flood line " > "$1"',
  "a widened pipe to a reader": 'cd "$2" && "${@:4}" | "$3" --large-pipe "Flood line " > "$1"',
  "a widened pipe to a reader that lets it fill":
    'cd "$2" && "${@:4}" | "$3" --large-pipe --pause 2000 "Flood line " > "$1"',
};

/** Why the flood lines in `text` do not run from 0 to `LINES` - 1, each once and in order, or nothing when they do. */
function floodFault(text: string): string | null {
  let due = 0;
  for (const [, number] of text.matchAll(/Flood line (\d+)/g)) {
    if (Number(number) !== due) return `flood line ${number} came where ${due} was due`;
    due++;
  }
  return due === LINES ? null : `${due} flood lines came, not ${LINES}`;
}

/** The middle half of `figures`, from the first quarter to the third. */
function spread(figures: number[]): number {
  const sorted = figures.toSorted((a, b) => a - b);
  const at = (share: number) => sorted[Math.round(share * (sorted.length - 1))] ?? NaN;
  return at(0.75) - at(0.25);
}

await benchmark(async ({ drive, standIn, sandbox }) => {
  await signIn(drive, standIn);
  const instance = await instanceOf(drive, "1.21.1");
  const plan: LaunchPlan = await prepare(drive, instance);
  scriptGame(instance.directory, { flood: LINES, then: "quit" });
  const reader = await floorProgram("count-lines");

  const gameToReader = async (way: keyof typeof GAME_TO_READER) => {
    const output = join(sandbox.root, "flood.log");
    rmSync(output, { force: true });
    const script = GAME_TO_READER[way];
    const time = await timedShell(sandbox, script, output, plan.directory, reader, plan.java.path, ...plan.args);
    const text = readFileSync(output, "latin1");
    // A reader gives its count, once it found each line in its turn; a file holds the lines.
    const fault = script.includes(`"$3"`)
      ? Number(text) === LINES
        ? null
        : `${text.trim()} flood lines came, not ${LINES}`
      : floodFault(text);
    if (fault) throw new Error(`The game wrote to ${way}: ${fault}`);
    rmSync(output, { force: true });
    return time;
  };
  const tries = new Map<string, number[]>();
  const way = await cheapest(Object.keys(GAME_TO_READER) as (keyof typeof GAME_TO_READER)[], async (choice) => {
    const time = await gameToReader(choice);
    tries.set(choice, [...(tries.get(choice) ?? []), time]);
    return time;
  });
  const costs = [...tries].map(([choice, times]) => `${choice} ${median(times).toFixed(0)} ms`).join(", ");

  let growth = 0;
  /**
   * Pages the way the page does, until the game has ended and every line has been read. Gives the flood lines read,
   * which must come in order, each once: the launcher's own lines and the game's others stand among them.
   */
  const readAll = async () => {
    let [session, next, flood] = [0, 0, 0];
    for (let ended = false; ;) {
      const page = await drive.call<LiveLogPage>("live_log_page", { id: instance.id, session, offset: next });
      if (page.session !== session) flood = 0;
      ({ session, next } = page);
      for (const { text } of page.messages) {
        const line = /Flood line (\d+)$/.exec(text);
        if (line && Number(line[1]) !== flood) throw new Error(`Flood line ${line[1]} came where ${flood} was due`);
        if (line) flood++;
      }
      if (ended && next === page.total) return flood;
      if (page.messages.length === 0) {
        ended = (await drive.call<RunStatus>("status", { id: instance.id })).pid === null;
      }
    }
  };

  const figures = { launcher: [] as number[], floor: [] as number[] };
  return {
    measures: "a game writing 500,000 log lines",
    floorIs:
      "the same game with the same flags writing them to a file, or through a pipe to `cat` and a file, or through a " +
      "pipe to one reader that counts them, whichever costs least",
    target: 2,
    // The game's own time is most of each side, and it sways more than the launcher's part in it: enough rounds that
    // the spread of each side stays below the gap between them.
    rounds: 21,
    launcher: async () => {
      // The kernel keeps the peak, so that reading the memory stays out of the paging.
      const before = memory.resident(drive.pid);
      memory.resetPeak(drive.pid);
      let read = 0;
      const time = await timed(async () => {
        await drive.call("prepare", { id: instance.id, launch: true });
        read = await readAll();
      });
      const grew = memory.peak(drive.pid) - before;
      growth = Math.max(growth, grew);
      if (read !== LINES) throw new Error(`${read} flood lines were paged, not ${LINES}`);
      if (grew > MOST_GROWTH) throw new Error(`The launcher grew by ${grew.toFixed(0)} MB, more than ${MOST_GROWTH}`);
      figures.launcher.push(time);
      return time;
    },
    floor: async () => {
      const time = await gameToReader(way);
      figures.floor.push(time);
      return time;
    },
    remark: () => {
      // Each round's launcher and floor ran one after the other, so the gap of each round leaves out the swings of
      // the machine that strike both.
      const gaps = figures.launcher.map((time, round) => time - (figures.floor[round] ?? NaN));
      const [launcher, floor] = [spread(figures.launcher), spread(figures.floor)];
      const gap = median(gaps);
      const wider = Math.max(launcher, floor) > Math.abs(gap);
      const toFile = median(tries.get("a file") ?? []);
      return (
        `the middle half of the launcher's rounds spread over ${launcher.toFixed(0)} ms and the floor's over ` +
        `${floor.toFixed(0)} ms; the gap of each round was ${gap.toFixed(0)} ms at the median, its middle half ` +
        `spread over ${spread(gaps).toFixed(0)} ms; the spread of ${wider ? "a side is larger" : "each side is smaller"} ` +
        `than the gap; the launcher grew by at most ${growth.toFixed(0)} MB, target ${MOST_GROWTH}; the floor wrote ` +
        `to ${way}, of ${costs} in three tries each, beside the launcher's ${median(figures.launcher).toFixed(0)} ms: ` +
        `written straight to a file the flood cost ${toFile > median(figures.launcher) ? "more" : "less"} than the ` +
        `launcher's whole road`
      );
    },
  };
});
