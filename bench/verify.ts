/**
 * The full check of an installation, against openssl reading the same files on eight processes beside one Java probe.
 */
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import { cachePath, instanceOf, prepare } from "../tests/rig/installing";
import { benchmark, timed, timedShell } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";

const PROCESSES = 8;

/** The probe and the hashing are independent, so the least they cost together is the two at once. */
const PROBE_AND_HASH = `
"$1" -XshowSettings:properties -version 2>&1 &
pids=($!)
for share in "\${@:2}"; do
  mapfile -d '' -t paths < "$share"
  openssl sha1 "\${paths[@]}" &
  pids+=($!)
done
for pid in "\${pids[@]}"; do wait "$pid"; done`;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const paths = publishFullGame(standIn).map(({ path }) => cachePath(sandbox, path));
  const shares = Array.from({ length: PROCESSES }, (_, share) => {
    const list = join(sandbox.root, `share-${share}`);
    writeFileSync(
      list,
      paths
        .filter((_, index) => index % PROCESSES === share)
        .map((path) => `${path}\0`)
        .join(""),
    );
    return list;
  });
  const instance = await instanceOf(drive, FULL_GAME);
  const { java } = await prepare(drive, instance);

  return {
    measures: "the full check of an installation",
    floorIs: "openssl reading the same files on eight processes, beside one Java probe",
    target: 1.5,
    rounds: 9,
    launcher: () => timed(() => prepare(drive, instance)),
    floor: () => timedShell(sandbox, PROBE_AND_HASH, java.path, ...shares),
  };
});
