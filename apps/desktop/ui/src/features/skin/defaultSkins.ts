/** The launcher's own characters, for wherever there is no player to show. */
import type { SkinModel, SkinView } from "../../bridge";
import cape from "./art/cape.png?inline";
import ranger from "./art/ranger.png?inline";
import wayfarer from "./art/wayfarer.png?inline";

export const DEFAULT_SKINS: Record<SkinModel, SkinView> = {
  classic: { url: wayfarer, model: "classic" },
  slim: { url: ranger, model: "slim" },
};

export const DEFAULT_CAPE_URL = cape;
