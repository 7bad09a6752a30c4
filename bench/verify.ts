/** The full check of an installation, against openssl reading the same files on eight processes and one Java probe. */
import { cachePath, instanceOf, prepare } from "../tests/rig/installing";
import { benchmark, timed } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";

const PROCESSES = 8;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const paths = publishFullGame(standIn).map(({ path }) => cachePath(sandbox, path));
  const shares = Array.from({ length: PROCESSES }, (_, share) =>
    paths.filter((_, index) => index % PROCESSES === share),
  );
  const instance = await instanceOf(drive, FULL_GAME);
  const { java } = await prepare(drive, instance);

  return {
    target: 1.5,
    rounds: 9,
    launcher: () => timed(() => prepare(drive, instance)),
    floor: () =>
      timed(async () => {
        await sandbox.run(java.path, ["-XshowSettings:properties", "-version"]);
        await Promise.all(shares.map((share) => sandbox.run("openssl", ["sha1", ...share])));
      }),
  };
});
