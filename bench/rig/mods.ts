/**
 * The mods of a well-played instance: 200 of them, installed from the catalogue as a player would, so that a launch
 * checks real links, a real manifest and the verified digests that an install leaves behind.
 */
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { Drive } from "../../tests/rig/drive";
import { Catalogue } from "../../tests/stand-in/catalogue";
import type { StandIn } from "../../tests/stand-in/stand-in";

export const MOD_COUNT = 200;

/** Gives the instance a Fabric loader and installs the mods into it: one that needs all the others. */
export async function installMods(drive: Drive, standIn: StandIn, instance: Instance): Promise<Instance> {
  const catalogue = standIn.service(Catalogue);
  const loader = { kind: "fabric", version: "0.16.10" };
  const modded = await drive.call<Instance>("save_instance", { instance: { ...instance, loader } });
  const games = [modded.game_version];
  const libraries = Array.from({ length: MOD_COUNT - 1 }, (_, n) => catalogue.add(`played-${n}`, { games }).project);
  const root = catalogue.add("played-pack-core", { games, requires: libraries });
  const placed = await drive.call<number>("install_content", {
    id: modded.id,
    kind: "mod",
    version: root.modrinth.id,
    curseforge: false,
  });
  if (placed !== MOD_COUNT) throw new Error(`Only ${placed} mods were installed`);
  return modded;
}
