/**
 * A launch of an installed game with 200 mods, from the `prepare` call to the started process, against one `fstatat`
 * of each of its files, relative to its folder opened once, on as many threads as help, and one `posix_spawn` of the
 * same game.
 */
import { existsSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { LaunchPlan, RunStatus } from "../apps/desktop/ui/src/bridge/types/game";
import { placeContent } from "../tests/rig/content";
import { signIn } from "../tests/rig/sign-in";
import { cachePath, instanceOf, prepare } from "../tests/rig/installing";
import { sha1 } from "../tests/stand-in";
import { gameReport, scriptGame } from "../tests/stand-in/game";
import { benchmark, counts, fastestCount, figureOf, floorProgram, timed } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";

const MODS = 200;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const published = publishFullGame(standIn).map((file) => ({ ...file, path: cachePath(sandbox, file.path) }));
  const gameFiles = published.map(({ path }) => path);
  await signIn(drive, standIn);
  const instance = await instanceOf(drive, FULL_GAME, { loader: { kind: "fabric", version: "0.16.10" } });
  const mods = Array.from({ length: MODS }, (_, index) => ({ project: `mod${index}` }));
  placeContent(instance, ...mods);
  const paths = [...gameFiles, ...mods.map(({ project }) => join(instance.directory, `mods/${project}.jar`))];
  const list = join(sandbox.root, "installed-files");
  writeFileSync(list, paths.map((path) => `${path}\0`).join(""));

  const plan = await prepare(drive, instance);
  // It reports what it was started with, and ends well at once.
  scriptGame(instance.directory, { then: "quit" });
  const program = await floorProgram("stat-files");
  /**
   * The program reads the list before it starts its clock, and fails unless it found every file and the game that it
   * started ended well.
   */
  const found = async (threads: number) => {
    const game = [plan.directory, plan.java.path, ...plan.args];
    const command = ["-c", '"${@:2}" < "$1"', "floor", list, program, String(threads), ...game];
    const [time, count] = (await sandbox.run("bash", command)).trim().split(" ");
    if (Number(count) !== paths.length) throw new Error(`The floor found ${count} of ${paths.length} files`);
    return figureOf(time ?? "") / 1000;
  };
  const threads = await fastestCount(found);

  const ended = () => drive.poll<RunStatus>("status", { id: instance.id }, ({ pid }) => pid === null);
  let session = (await ended()).log_session;
  /** The game that `launched` planned ran in the instance's folder, which holds the mods, with the plan's arguments. */
  const checkStarted = async (launched: LaunchPlan) => {
    const { jvmArgs, args } = await gameReport(instance.directory);
    const main = launched.args.indexOf(launched.main_class);
    const planned = { jvm: launched.args.slice(0, main), game: launched.args.slice(main + 1) };
    // The class path reaches the game as its class path, not among its options.
    const options = planned.jvm.filter((_, index) => planned.jvm[index] !== "-cp" && planned.jvm[index - 1] !== "-cp");
    const lost = options.filter((option) => !jvmArgs.includes(option));
    // The plan hides the account's values, which the game must get in their place.
    const got = (planned: string, index: number) =>
      planned === "<account>"
        ? args[index] !== undefined && !["", planned].includes(args[index])
        : args[index] === planned;
    const wrong = planned.game.findIndex((each, index) => !got(each, index));
    if (main < 0 || launched.directory !== instance.directory || wrong >= 0 || args.length !== planned.game.length) {
      const [given, meant] = wrong >= 0 ? [args[wrong], planned.game[wrong]] : [args.length, planned.game.length];
      throw new Error(
        `The game in ${launched.directory} got ${given} where its plan has ${meant}, of ${args.length} arguments`,
      );
    }
    if (lost.length > 0) throw new Error(`The game's Java was started without ${lost.join(" ")}`);
  };
  /** Starts the game, and waits until it has ended, well. */
  const launch = async () => {
    rmSync(join(instance.directory, "stand-in/reported"), { force: true });
    let launched: LaunchPlan | undefined;
    const time = await timed(
      async () => (launched = await drive.call<LaunchPlan>("prepare", { id: instance.id, launch: true })),
    );
    // Each launch begins a log session of its own, and this game exits at once, and well.
    const { log_session, phase, exit_code } = await ended();
    if (log_session !== session + 1 || phase !== "exited" || exit_code !== 0) {
      throw new Error(`After a launch the game's session was ${log_session} of ${session}, ${phase}, ${exit_code}`);
    }
    session = log_session;
    await checkStarted(launched!);
    return time;
  };
  let [rounds, damaged] = [0, 0];
  /**
   * Some rounds first launch once with one file of the game removed, or replaced by one a byte shorter, untimed: the
   * launch must notice, fetch it again and start the game with it whole. The rounds that are timed find every file
   * whole.
   */
  const damagedLaunch = async () => {
    const removed = damaged % 2 === 0;
    const victim = published[(++damaged * 1009) % published.length]!;
    if (removed) {
      rmSync(victim.path);
    } else {
      writeFileSync(`${victim.path}.new`, readFileSync(victim.path).subarray(1));
      renameSync(`${victim.path}.new`, victim.path);
    }
    standIn.clearRecord();
    await launch();
    const digest = existsSync(victim.path) ? sha1(readFileSync(victim.path)) : "missing";
    const fetched = standIn.requests().some(({ url }) => url === victim.url);
    if (!fetched || digest !== victim.sha1) {
      const how = removed ? "removed" : "a byte shorter";
      throw new Error(
        `A launch with ${victim.path} ${how} ${fetched ? "fetched" : "did not fetch"} it, and left it ${digest}`,
      );
    }
  };

  return {
    measures: "`prepare` to a started game, 200 mods",
    floorIs:
      "one `fstatat` of each of its files, relative to its folder opened once, on as many threads as help, and one `posix_spawn` of the game",
    target: 2,
    rounds: 15,
    launcher: async () => {
      if (rounds++ % 4 === 1) await damagedLaunch();
      return launch();
    },
    floor: () => found(threads.count),
    remark: () =>
      `the floor tried ${counts(threads)} threads and ran on ${threads.count}; before ${damaged} rounds an untimed ` +
      "launch found one file of the game removed or a byte shorter, and fetched it again",
  };
});
