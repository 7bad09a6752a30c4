/** How an instance's game and loader are named. */
import type { Instance, LoaderKind } from "../bridge";

export const LOADER_NAMES: Record<LoaderKind, string> = {
  vanilla: "Vanilla",
  fabric: "Fabric",
  forge: "Forge",
  neoforge: "NeoForge",
};

/** "Fabric 1.21.4" */
export function loaderLabel({ loader, game_version }: Pick<Instance, "loader" | "game_version">): string {
  return `${LOADER_NAMES[loader.kind]} ${game_version}`;
}
