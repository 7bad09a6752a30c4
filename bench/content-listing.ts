/**
 * Listing 500 unchanged catalogue mods with their details, against reading their folder once with one `fstatat` for
 * each file.
 */
import { join } from "node:path";

import type { ContentListing } from "../apps/desktop/ui/src/bridge/types/content";
import { placeContent } from "../tests/rig/content";
import { createInstance } from "../tests/rig/instances";
import { benchmark, timed, timedListing } from "./rig";

const MODS = 500;

await benchmark(async ({ drive, sandbox }) => {
  const instance = await createInstance(drive);
  const mods = Array.from({ length: MODS }, (_, index) => ({ project: `mod${index}`, requires: [`mod${index % 10}`] }));
  placeContent(instance, ...mods);

  const list = () => drive.call<ContentListing>("content_listing", { id: instance.id, kind: "mod" });
  let named = 0;
  const first = await timed(async () => (named = (await list()).details.filter(({ name }) => name).length));
  if (named !== MODS) throw new Error(`Only ${named} mods were listed with a name`);

  return {
    measures: "listing 500 unchanged catalogue mods with details",
    floorIs: "one readdir pass with one fstatat per file",
    target: 5,
    rounds: 21,
    launcher: () => timed(list),
    floor: () => timedListing(sandbox, join(instance.directory, "mods"), MODS),
    remark: () => `the first listing, which opened every archive, took ${first.toFixed(1)}ms`,
  };
});
