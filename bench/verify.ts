/**
 * The full check of an installation, against hashing the same files on as many threads or openssl processes as help,
 * whichever costs less, beside one Java probe. Before each of the launcher's checks one small file is damaged, its size and time kept, so that the
 * check must find it and fetch it again; each of the floor's digests must be the file's known one.
 */
import { readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { cachePath, damageUnnoticeably, instanceOf, prepare } from "../tests/rig/installing";
import { processFigure } from "../tests/rig/sandbox";
import { sha1 } from "../tests/stand-in";
import { benchmark, cheapest, median, counts, fastestCount, figureOf, floorProgram, timed, timedShell } from "./rig";
import { FULL_GAME, publishFullGame } from "./rig/full-game";
import { spoiled } from "./rig/spoil";

/** The probe and the hashing are independent, so the least they cost together is the two at once. */
const PROBE_AND_HASH = `
"$1" -XshowSettings:properties -version > /dev/null 2>&1 &
pids=($!)
for share in "\${@:2}"; do
  mapfile -d '' -t paths < "$share"
  openssl sha1 -r "\${paths[@]}" > "$share.digests" &
  pids+=($!)
done
for pid in "\${pids[@]}"; do wait "$pid"; done`;

/** Damaged files are among these, which cost little to fetch again. */
const SMALL = 100 * 1024;

/**
 * What a check may read beyond the files' bytes: the one damaged file, fetched again over the socket, and the
 * installation's records (the version's document, the asset index, the launcher's own state), which together come to
 * well under this.
 */
const BEYOND_THE_FILES = 4 * 1024 * 1024;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const files = publishFullGame(standIn).map((file) => ({ ...file, path: cachePath(sandbox, file.path) }));
  const known = new Map(files.map(({ path, sha1 }) => [path, sha1]));
  const instance = await instanceOf(drive, FULL_GAME);
  const { java } = await prepare(drive, instance);
  const bytes = files.reduce((total, { path }) => total + statSync(path).size, 0);
  const small = files.filter(({ path }) => statSync(path).size <= SMALL);

  /** The lists of files of each of `processes`, every file in one. */
  const sharesFor = (processes: number) =>
    Array.from({ length: processes }, (_, share) => {
      const list = join(sandbox.root, `share-${share}`);
      const paths = files.filter((_, index) => index % processes === share).map(({ path }) => `${path}\0`);
      writeFileSync(list, paths.join(""));
      rmSync(`${list}.digests`, { force: true });
      return list;
    });
  const hashAll = async (processes: number) => {
    const shares = sharesFor(processes);
    const time = await timedShell(sandbox, PROBE_AND_HASH, java.path, ...shares);
    const lines = shares.flatMap((share) => readFileSync(`${share}.digests`, "utf8").split("\n"));
    // Each line is a digest, " *" and the file's path.
    const digests = new Map(
      lines.filter(Boolean).map((line) => line.split(/ \*(.*)/, 2).reverse() as [string, string]),
    );
    const wrong = files.filter(({ path, sha1 }) => digests.get(path) !== sha1);
    if (wrong.length > 0 || digests.size !== files.length) {
      const [first] = wrong;
      throw new Error(
        `The floor gave ${digests.size} digests for ${files.length} files` +
          (first ? `, and ${digests.get(first.path)} for ${first.path}, not ${first.sha1}` : ""),
      );
    }
    return time;
  };
  const processes = await fastestCount(hashAll, [1, 2, 4, 8, 12, 16]);

  // The same hashing on threads of one program, which fails unless every digest is the file's known one.
  const digestList = join(sandbox.root, "digests");
  writeFileSync(digestList, files.map(({ path, sha1 }) => `${path}\t${sha1}\n`).join(""));
  const program = await floorProgram("hash-files", ["libcrypto"]);
  const hashOnThreads = async (threads: number) => {
    const command = ["-c", '"${@:2}" < "$1"', "floor", digestList, program, String(threads), java.path];
    const [time, matched] = (await sandbox.run("bash", [...command, "-XshowSettings:properties", "-version"]))
      .trim()
      .split(" ");
    if (Number(matched) !== files.length) throw new Error(`The floor matched ${matched} of ${files.length} files`);
    return figureOf(time ?? "") / 1000;
  };
  const threads = await fastestCount(hashOnThreads);
  const floor = {
    processes: () => hashAll(processes.count),
    threads: () => hashOnThreads(threads.count),
  };
  const way = await cheapest(["processes", "threads"] as const, (way) => floor[way]());

  let round = 0;
  const readBeyond: number[] = [];
  const read = () => processFigure(drive.pid, "io", "rchar");
  const launcher = async () => {
    // Spread over the rounds, from the small files in the order of their digests.
    const victim = small[(round++ * 997) % small.length]!;
    await damageUnnoticeably(sandbox, victim.path);
    standIn.clearRecord();
    const before = read();
    const time = await timed(() => prepare(drive, instance));
    const hashed = spoiled("bytes-read", read() - before);
    // Every byte of every file once, and little besides.
    if (hashed < bytes || hashed > bytes + BEYOND_THE_FILES) {
      throw new Error(
        `The check read ${hashed} bytes for the ${bytes} of the files, beyond which ${BEYOND_THE_FILES} may go`,
      );
    }
    readBeyond.push(hashed - bytes);
    const fetched = standIn.requests().filter(({ url }) => files.some((file) => file.url === url));
    if (fetched.length !== 1 || fetched[0]?.url !== victim.url) {
      const urls = fetched.map(({ url }) => url).join(", ") || "nothing";
      throw new Error(`The check of ${victim.path}, damaged, fetched ${urls}`);
    }
    const repaired = spoiled("repaired-digest", sha1(readFileSync(victim.path)));
    if (repaired !== known.get(victim.path)) throw new Error(`${victim.path} was left with the digest ${repaired}`);
    return time;
  };

  return {
    measures: "the full check of an installation",
    floorIs:
      "hashing the same files on as many threads or openssl processes as help, whichever costs less, beside one Java probe",
    target: 1.5,
    rounds: 9,
    launcher,
    floor: floor[way],
    remark: () =>
      `each check found one small file damaged and fetched it again, and read a median of ` +
      `${(median(readBeyond) / 1024).toFixed(0)} KiB beyond the files; the floor tried ${counts(threads)} threads, ` +
      `of which ${threads.count} cost least, and ${counts(processes)} processes, of which ${processes.count}, and ` +
      `ran on ${way === "threads" ? `${threads.count} threads` : `${processes.count} processes`}`,
  };
});
