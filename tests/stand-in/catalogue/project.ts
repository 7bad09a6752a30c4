/** A project as its author would describe it, apart from either catalogue's documents. */
import { sha1 } from "../make/bytes";
import type { Motif } from "./art";
import { Release, type Provider, type ReleaseOptions } from "./release";

export type ProjectType = "mod" | "resourcepack" | "datapack" | "shader" | "modpack";

export interface ProjectOptions {
  type?: ProjectType;
  providers?: Provider[];
  title?: string;
  summary?: string;
  /** The first is the owner. */
  authors?: string[];
  /** Modrinth's names; see `categories.ts`. */
  categories?: string[];
  downloads?: number;
  /** What the description lists. */
  features?: string[];
  /** In place of the generated description, in both catalogues. */
  body?: string;
  /** What the icon shows; null for a project without one. */
  motif?: Motif | null;
  hue?: number;
  /** The titles of the pictures. */
  gallery?: string[];
  /** CurseForge's id of the project, in place of the next free one (a real pack's id, for instance). */
  curseforgeNumber?: number;
}

const FIRST_PROJECT_NUMBER = 900_000;

/** Eight letters and digits, as Modrinth's ids are. */
export function modrinthId(seed: string): string {
  return Buffer.from(sha1(seed), "hex").toString("base64").replace(/\W/g, "x").slice(0, 8);
}

export function titleCase(slug: string): string {
  return slug.replaceAll("-", " ").replace(/\b[a-z]/g, (letter) => letter.toUpperCase());
}

export class Project {
  readonly type: ProjectType;
  readonly providers: Provider[];
  readonly title: string;
  readonly summary: string;
  readonly authors: string[];
  readonly categories: string[];
  readonly downloads: number;
  readonly gallery: string[];
  /** Oldest first. */
  readonly releases: Release[] = [];
  /** As the launcher spells them. */
  readonly modrinth: { id: string };
  readonly curseforge: { id: string; number: number };

  constructor(
    readonly slug: string,
    readonly options: ProjectOptions,
    private readonly nextSerial: () => number,
  ) {
    this.type = options.type ?? "mod";
    this.providers = options.providers ?? ["modrinth", "curseforge"];
    this.title = options.title ?? titleCase(slug);
    this.summary = options.summary ?? `All about ${this.title}.`;
    this.authors = options.authors ?? ["tester"];
    this.categories = options.categories ?? [];
    this.downloads = options.downloads ?? 0;
    this.gallery = options.gallery ?? [];
    const number = options.curseforgeNumber ?? FIRST_PROJECT_NUMBER + nextSerial();
    this.modrinth = { id: modrinthId(slug) };
    this.curseforge = { id: `cf:${number}`, number };
  }

  get owner(): string {
    return this.authors[0] ?? "";
  }

  get hasIcon(): boolean {
    return this.options.motif !== null;
  }

  get repository(): string {
    return `https://code.example/${this.owner}/${this.slug}`;
  }

  get created(): string {
    return this.releases[0]?.published ?? new Date(0).toISOString();
  }

  get updated(): string {
    return this.releases.at(-1)?.published ?? this.created;
  }

  /** Newer than all before it, unless `published` says otherwise. */
  addRelease(options: ReleaseOptions = {}): Release {
    const release = new Release(this, options, this.nextSerial());
    this.releases.push(release);
    return release;
  }

  /** The newest stable release for a game version and loader, or the one with this version number. */
  release({ version, game = "1.21.1", loader = "fabric" }: { version?: string; game?: string; loader?: string } = {}) {
    const found = this.releases.findLast(
      (release) =>
        (version ? release.version === version : release.channel === "release") &&
        release.games.includes(game) &&
        (this.type !== "mod" || release.loaders.includes(loader)),
    );
    if (!found) throw new Error(`${this.slug} has no such release for ${game} and ${loader}`);
    return found;
  }

  /** How well the words of a query fit: 0 when one of them does not occur. */
  relevance(query: string): number {
    const words = query.toLowerCase().split(/\s+/).filter(Boolean);
    const holdsAll = (text: string) => words.every((word) => text.toLowerCase().includes(word));
    if (holdsAll(this.title)) return 2;
    return holdsAll([this.title, this.slug, this.summary, ...this.authors].join(" ")) ? 1 : 0;
  }
}

export type Order = "relevance" | "downloads" | "newest" | "updated";

/** The projects that fit a query, best first. */
export function searchProjects(projects: Project[], query: string, order: Order): Project[] {
  const score = {
    relevance: (project: Project) => project.relevance(query),
    downloads: (project: Project) => project.downloads,
    newest: (project: Project) => Date.parse(project.created),
    updated: (project: Project) => Date.parse(project.updated),
  }[order];
  return projects
    .filter((project) => project.relevance(query) > 0)
    .sort((a, b) => score(b) - score(a) || b.downloads - a.downloads);
}
