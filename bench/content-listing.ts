/**
 * Listing 500 catalogue mods with their details, one of them written anew since the listing before, against reading
 * their folder once with one `fstatat` for each file, shared among as many threads as help.
 */
import { statSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ContentListing } from "../apps/desktop/ui/src/bridge/types/content";
import { modJar, placeContent } from "../tests/rig/content";
import { createInstance } from "../tests/rig/instances";
import { seededBytes } from "../tests/stand-in";
import { benchmark, counts, fastestCount, timed, timedListing } from "./rig";

const MODS = 500;

await benchmark(async ({ drive, sandbox }) => {
  const instance = await createInstance(drive);
  const mods = Array.from({ length: MODS }, (_, index) => ({ project: `mod${index}`, requires: [`mod${index % 10}`] }));
  placeContent(instance, ...mods);

  const list = () => drive.call<ContentListing>("content_listing", { id: instance.id, kind: "mod" });
  let named = 0;
  const first = await timed(async () => (named = (await list()).details.filter(({ name }) => name).length));
  if (named !== MODS) throw new Error(`Only ${named} mods were listed with a name`);
  const folder = join(instance.directory, "mods");
  const threads = await fastestCount((threads) => timedListing(sandbox, folder, MODS, threads));
  let round = 0;
  /** Each round one mod's file is written anew at a size of its own, which a listing must show. */
  const changeOne = () => {
    const { project } = mods[(round * 97) % MODS]!;
    const path = join(folder, `${project}.jar`);
    writeFileSync(path, modJar(project, {}, { "round.txt": seededBytes(`round ${round}`, 1000 + 101 * round++) }));
    return { filename: `${project}.jar`, size: statSync(path).size };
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
      // Every mod once, with its file's details.
      const details = new Set(listing?.details.map(({ filename }) => filename));
      const missing = mods.map(({ project }) => `${project}.jar`).filter((name) => !details.has(name));
      if (listing?.files.length !== MODS || listing.details.length !== MODS || missing.length > 0) {
        const listed = `${listing?.files.length} mods were listed with ${listing?.details.length} details`;
        throw new Error(`${listed}${missing.length > 0 ? `, none for ${missing[0]}` : ""}`);
      }
      const size = listing.files.find(({ filename }) => filename === changed.filename)?.size;
      if (size !== changed.size) {
        throw new Error(`${changed.filename} was listed at ${size} bytes, not ${changed.size}`);
      }
      return time;
    },
    floor: () => timedListing(sandbox, folder, MODS, threads.count),
    remark: () =>
      `the first listing, which opened every archive, took ${first.toFixed(1)}ms; the floor tried ${counts(threads)} threads and ran on ${threads.count}`,
  };
});
