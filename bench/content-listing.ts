/**
 * Listing 500 catalogue mods with their details, one of them written anew since the listing before, against reading
 * their folder once with one `fstatat` for each file, shared among as many threads as help.
 */
import { lstatSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ContentListing } from "../apps/desktop/ui/src/bridge/types/content";
import { modJar, placeContent } from "../tests/rig/content";
import { createInstance } from "../tests/rig/instances";
import { seededBytes } from "../tests/stand-in";
import { benchmark, counts, fastestCount, timed, timedListing } from "./rig";

const MODS = 500;
/** Every so many mods one is disabled, as the player leaves some. */
const DISABLED_EVERY = 50;

/** The name and the version that each mod's own metadata gives, which the listing must show. */
const named = (index: number, round = 0) => ({ name: `Mod number ${index}`, version: `1.${index}.${round}` });

await benchmark(async ({ drive, sandbox }) => {
  const instance = await createInstance(drive);
  const mods = Array.from({ length: MODS }, (_, index) => ({
    project: `mod${index}`,
    requires: [`mod${index % 10}`],
    bytes: modJar(`mod${index}`, named(index)),
  }));
  placeContent(instance, ...mods);
  const folder = join(instance.directory, "mods");
  /** What each file on disk is, by its name there: the mod's own name and version, and whether it is enabled. */
  const expected = new Map(mods.map(({ project }, index) => [`${project}.jar`, { index, ...named(index) }]));
  for (let index = 0; index < MODS; index += DISABLED_EVERY) {
    await drive.call("change_mod", { id: instance.id, filename: `mod${index}.jar`, action: "disable" });
    expected.set(`mod${index}.jar.disabled`, expected.get(`mod${index}.jar`)!);
    expected.delete(`mod${index}.jar`);
  }
  const onDisk = readdirSync(folder).toSorted();
  if (onDisk.join() !== [...expected.keys()].toSorted().join()) throw new Error(`The mods folder holds ${onDisk}`);

  const list = () => drive.call<ContentListing>("content_listing", { id: instance.id, kind: "mod" });
  /** The file keys of the listing before, by file name, which change with the file. */
  let keys = new Map<string, string | null>();
  /**
   * Every mod once, with the name, the version, the state and the size that its file on disk has, as the page shows
   * them; and the file written anew since the listing before, if any, with a new key.
   */
  const check = (listing: ContentListing, changed?: string) => {
    const details = new Map(listing.details.map((each) => [each.filename, each]));
    const files = new Map(listing.files.map((each) => [each.filename, each]));
    if (listing.files.length !== MODS || listing.details.length !== MODS || files.size !== MODS) {
      throw new Error(`${listing.files.length} mods were listed with ${listing.details.length} details`);
    }
    for (const [filename, { name, version }] of expected) {
      const [file, detail] = [files.get(filename), details.get(filename)];
      const [size, enabled] = [lstatSync(join(folder, filename)).size, !filename.endsWith(".disabled")];
      if (!file || !detail) throw new Error(`${filename} was not listed`);
      if (detail.name !== name || detail.version !== version) {
        throw new Error(`${filename} was listed as ${detail.name} ${detail.version}, not ${name} ${version}`);
      }
      if (file.enabled !== enabled) throw new Error(`${filename} was listed ${file.enabled ? "enabled" : "disabled"}`);
      if (file.size !== size) throw new Error(`${filename} was listed at ${file.size} bytes, not ${size}`);
      if (filename === changed && detail.file_key === keys.get(filename)) {
        throw new Error(`${filename} was written anew, and listed with the key it had before, ${detail.file_key}`);
      }
    }
    keys = new Map(listing.details.map(({ filename, file_key }) => [filename, file_key]));
  };
  let firstListing: ContentListing | undefined;
  const first = await timed(async () => (firstListing = await list()));
  check(firstListing!);
  const threads = await fastestCount((threads) => timedListing(sandbox, folder, MODS, threads));
  let round = 0;
  /** Each round one mod's file is written anew with a version and a size of its own, which a listing must show. */
  const changeOne = () => {
    round++;
    const [filename, { index }] = [...expected].find(([, { index }]) => index === (round * 97) % MODS)!;
    const mod = named(index, round);
    const extra = { "round.txt": seededBytes(`round ${round}`, 1000 + 101 * round) };
    writeFileSync(join(folder, filename), modJar(`mod${index}`, mod, extra));
    expected.set(filename, { index, ...mod });
    return filename;
  };

  return {
    measures: "listing 500 catalogue mods with details, one of them changed",
    floorIs: "one readdir pass with one fstatat per file, on as many threads as help",
    target: 5,
    rounds: 21,
    launcher: async () => {
      const changed = changeOne();
      let listing: ContentListing | undefined;
      const time = await timed(async () => (listing = await list()));
      check(listing!, changed);
      return time;
    },
    floor: () => timedListing(sandbox, folder, MODS, threads.count),
    remark: () =>
      `the first listing, which opened every archive, took ${first.toFixed(1)}ms; the floor tried ${counts(threads)} threads and ran on ${threads.count}`,
  };
});
