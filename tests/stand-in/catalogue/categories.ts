/** The categories of each type of project, under Modrinth's names and headings. CurseForge's are derived from them. */
import type { ProjectType } from "./project";

const MOD_CATEGORIES =
  "adventure decoration economy equipment food game-mechanics library magic management mobs optimization social storage technology transportation utility worldgen";

const HEADINGS: Record<ProjectType, Record<string, string>> = {
  mod: { categories: MOD_CATEGORIES },
  datapack: { categories: MOD_CATEGORIES },
  modpack: {
    categories:
      "adventure challenging combat kitchen-sink lightweight magic multiplayer optimization quests technology",
  },
  resourcepack: {
    categories: "combat decoration realistic simplistic themed tweaks utility vanilla-like",
    features: "audio blocks entities environment fonts gui items models",
    resolutions: "8x- 16x 32x 64x 128x 512x+",
  },
  shader: {
    categories: "cartoon fantasy realistic semi-realistic vanilla-like",
    features: "atmosphere bloom colored-lighting foliage pbr reflections shadows",
    "performance impact": "potato low medium high",
  },
};

export function categoriesOf(type: ProjectType): { name: string; header: string }[] {
  return Object.entries(HEADINGS[type]).flatMap(([header, names]) =>
    names.split(" ").map((name) => ({ name, header })),
  );
}
