/**
 * The projects that are always there. Mods have the versions 1.0.0, 1.1.0 and 1.2.0 (some also 1.3.0-beta.1) for each
 * loader on 1.21.1 and 1.20.1, and other content the same three. A modpack has 1.0.0, of its members' 1.1.0, and 1.1.0,
 * which updates them, adds the last one and changes the overrides.
 */
import type { Catalogue } from "../catalogue";
import type { Project, ProjectOptions, ProjectType } from "../project";
import { MODPACKS } from "./modpacks";
import { MODS } from "./mods";
import { DATA_PACKS, RESOURCE_PACKS, SHADERS } from "./packs";

/** Other projects are named by their slugs. */
export interface StockProject extends ProjectOptions {
  slug: string;
  loaders?: string[];
  games?: string[];
  requires?: string[];
  suggests?: string[];
  incompatibleWith?: string[];
  /** Its newest version is a beta. */
  beta?: boolean;
  manualDownload?: boolean;
  members?: string[];
  optional?: string;
}

const GAMES = ["1.20.1", "1.21.1"];
const LOADERS = ["forge", "neoforge", "fabric"];
const VERSIONS = ["1.0.0", "1.1.0", "1.2.0"];
const PICTURES = ["The view from spawn", "Across the lake", "Later that day", "The long way home"];
const DAY = 24 * 60 * 60 * 1000;

const STOCK: [ProjectType, StockProject[]][] = [
  ["mod", MODS],
  ["resourcepack", RESOURCE_PACKS],
  ["datapack", DATA_PACKS],
  ["shader", SHADERS],
  ["modpack", MODPACKS],
];

export function addStock(catalogue: Catalogue): void {
  const added = STOCK.flatMap(([type, entries]) =>
    entries.map((entry) => {
      const gallery = entry.categories?.includes("library") || !entry.motif ? [] : PICTURES;
      return { entry, project: catalogue.addProject(entry.slug, { ...entry, type, gallery }) };
    }),
  );
  for (const { entry, project } of added) {
    if (project.type === "mod") addModReleases(catalogue, project, entry);
    else if (project.type === "modpack") addModpackReleases(catalogue, project, entry);
    else
      VERSIONS.forEach((version, step) =>
        project.addRelease({ version, games: GAMES, published: dateOf(project, step) }),
      );
  }
}

/** Counted back from today, so that the screens show recent times, and different for each project. */
function dateOf({ downloads, releases }: Project, step: number): Date {
  const latest = 3 + (downloads % 41);
  const daysAgo = [latest + 200 + (downloads % 500), latest + 60, latest, 2][step] ?? 1;
  return new Date(Date.now() - daysAgo * DAY + releases.length * 60_000);
}

function addModReleases(catalogue: Catalogue, project: Project, entry: StockProject): void {
  const named = (slugs: string[] = []) => slugs.map((slug) => catalogue.project(slug));
  for (const [step, version] of [...VERSIONS, ...(entry.beta ? ["1.3.0-beta.1"] : [])].entries()) {
    for (const game of GAMES) {
      for (const loader of entry.loaders ?? LOADERS) {
        project.addRelease({
          version,
          channel: VERSIONS.includes(version) ? "release" : "beta",
          games: [game],
          loaders: [loader],
          requires: named(entry.requires),
          suggests: named(entry.suggests),
          incompatibleWith: named(entry.incompatibleWith),
          manualDownload: entry.manualDownload,
          published: dateOf(project, step),
        });
      }
    }
  }
}

function addModpackReleases(catalogue: Catalogue, project: Project, entry: StockProject): void {
  const { games = ["1.21.1"], loaders = ["fabric"], members = [], optional } = entry;
  const history = [
    { version: "1.0.0", memberVersion: "1.1.0", slugs: members.slice(0, -1), difficulty: "normal" },
    { version: "1.1.0", memberVersion: "1.2.0", slugs: members, difficulty: "hard" },
  ];
  for (const [step, { version, memberVersion, slugs, difficulty }] of history.entries()) {
    const pick = (slug: string) =>
      catalogue.project(slug).release({ version: memberVersion, game: games[0], loader: loaders[0] });
    const pack = {
      files: slugs.map(pick),
      optional: optional ? [pick(optional)] : [],
      overrides: {
        "options.txt": "renderDistance:12\nguiScale:3\n",
        [`config/${project.slug}.toml`]: `version = "${version}"\ndifficulty = "${difficulty}"\n`,
      },
    };
    project.addRelease({ version, games, loaders, pack, published: dateOf(project, step + 1) });
  }
}
