/**
 * A game that floods its log with 500,000 lines while the log is paged, against the same game writing them to a file.
 */
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { LaunchPlan, LiveLogPage, RunStatus } from "../apps/desktop/ui/src/bridge/types/game";
import { signIn } from "../tests/rig/sign-in";
import { instanceOf, prepare } from "../tests/rig/installing";
import { scriptGame } from "../tests/stand-in/game";
import { benchmark, cheapest, memory, timed, timedShell } from "./rig";

const LINES = 500_000;
/**
 * The game's output goes to a file, straight or through a pipe to `cat`, whichever costs less: the game writes one line
 * at a time, each costs less into a pipe than into a file, and `cat` writes the file in large blocks. The file is new:
 * the last round's is removed before the clock starts.
 */
const GAME_TO_FILE = {
  straight: 'cd "$2" && "${@:3}" > "$1"',
  "through a pipe": 'cd "$2" && "${@:3}" | cat > "$1"',
};

await benchmark(async ({ drive, standIn, sandbox }) => {
  await signIn(drive, standIn);
  const instance = await instanceOf(drive, "1.21.1");
  const plan: LaunchPlan = await prepare(drive, instance);
  scriptGame(instance.directory, { flood: LINES, then: "quit" });

  const gameToFile = async (way: keyof typeof GAME_TO_FILE) => {
    const output = join(sandbox.root, "flood.log");
    rmSync(output, { force: true });
    const time = await timedShell(sandbox, GAME_TO_FILE[way], output, plan.directory, plan.java.path, ...plan.args);
    const written = readFileSync(output, "latin1").split("Flood line ").length - 1;
    if (written !== LINES) throw new Error(`The game wrote ${written} lines to the file`);
    return time;
  };
  const way = await cheapest(["straight", "through a pipe"] as const, gameToFile);

  let growth = 0;
  /** Pages the way the page does, until the game has ended and every line has been read. */
  const readAll = async () => {
    let [session, next, read] = [0, 0, 0];
    for (let ended = false; ;) {
      const page = await drive.call<LiveLogPage>("live_log_page", { id: instance.id, session, offset: next });
      if (page.session !== session) read = 0;
      ({ session, next } = page);
      read += page.messages.length;
      if (ended && next === page.total) return read;
      if (page.messages.length === 0) {
        ended = (await drive.call<RunStatus>("status", { id: instance.id })).pid === null;
      }
    }
  };

  return {
    measures: "a game writing 500,000 log lines",
    floorIs: "the same game writing them to a new file, straight or through a pipe to `cat`, whichever costs less",
    target: 2,
    rounds: 11,
    launcher: async () => {
      // The kernel keeps the peak, so that reading the memory stays out of the paging.
      const before = memory.resident(drive.pid);
      memory.resetPeak(drive.pid);
      let read = 0;
      const time = await timed(async () => {
        await drive.call("prepare", { id: instance.id, launch: true });
        read = await readAll();
      });
      growth = Math.max(growth, memory.peak(drive.pid) - before);
      if (read < LINES) throw new Error(`Only ${read} lines were paged`);
      return time;
    },
    floor: () => gameToFile(way),
    remark: () => `the launcher grew by at most ${growth.toFixed(0)} MB, target 50; the floor wrote ${way}`,
  };
});
