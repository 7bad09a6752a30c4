/**
 * A launch of an installed game with 200 mods, from the `prepare` call to the started process, against one `stat` of
 * its files.
 */
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import type { RunStatus } from "../apps/desktop/ui/src/bridge/types/game";
import { placeContent } from "../tests/rig/content";
import { signIn } from "../tests/rig/sign-in";
import { cachePath, instanceOf, prepare } from "../tests/rig/installing";
import { scriptGame } from "../tests/stand-in/game";
import { benchmark, timed } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";

/**
 * Prints the microseconds that the calls took, without the time that Perl needs to start, and fails unless it read as
 * many paths as its argument says and every call found its file.
 */
const TIMED_STAT = `
local $/ = "\\0"; my @paths = <STDIN>; chomp @paths;
my $start = time; my $found = grep { stat } @paths; my $took = time - $start;
die "Found $found of @{[scalar @paths]} files, of $ARGV[0] listed\\n" unless $found == @paths && @paths == $ARGV[0];
printf "%d", $took * 1e6`;

const MODS = 200;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const gameFiles = publishFullGame(standIn).map(({ path }) => cachePath(sandbox, path));
  await signIn(drive, standIn);
  const instance = await instanceOf(drive, FULL_GAME, { loader: { kind: "fabric", version: "0.16.10" } });
  const mods = Array.from({ length: MODS }, (_, index) => ({ project: `mod${index}` }));
  placeContent(instance, ...mods);
  const paths = [...gameFiles, ...mods.map(({ project }) => join(instance.directory, `mods/${project}.jar`))];
  const list = join(sandbox.root, "installed-files");
  writeFileSync(list, paths.map((path) => `${path}\0`).join(""));

  await prepare(drive, instance);
  scriptGame(instance.directory, { exitAtOnce: 0 });

  const ended = () => drive.poll<RunStatus>("status", { id: instance.id }, ({ pid }) => pid === null);
  return {
    measures: "`prepare` to a started game, 200 mods",
    floorIs: "one `stat` of its files, each of which it must find",
    target: 2,
    rounds: 15,
    launcher: async () => {
      const time = await timed(() => drive.call("prepare", { id: instance.id, launch: true }));
      await ended();
      return time;
    },
    floor: async () => {
      const perl = 'perl -MTime::HiRes=time -e "$0" "$2" < "$1"';
      return Number(await sandbox.run("bash", ["-c", perl, TIMED_STAT, list, String(paths.length)])) / 1000;
    },
  };
});
