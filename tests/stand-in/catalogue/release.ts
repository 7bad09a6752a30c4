/** One upload of a project. Its archive is only made when somebody asks for it, as the stock holds hundreds. */
import { hosts } from "../hosts";
import { sha1, sha512, type Content } from "../make/bytes";
import { makeArchive, type PackContents } from "./archives";
import { modrinthId, type Project, type ProjectType } from "./project";

export type Provider = "modrinth" | "curseforge";

type Relation = "required" | "optional" | "incompatible";

export interface ReleaseOptions {
  version?: string;
  channel?: "release" | "beta" | "alpha";
  games?: string[];
  /** Modrinth's names. A modpack takes the first, and the first game version. */
  loaders?: string[];
  /** A release pins that very one on Modrinth; CurseForge only knows its project. */
  requires?: (Project | Release)[];
  suggests?: (Project | Release)[];
  incompatibleWith?: (Project | Release)[];
  /** Of a modpack. */
  pack?: PackContents;
  fileName?: string;
  /** In place of the generated archive. */
  bytes?: Content;
  /** CurseForge gives no download address. */
  manualDownload?: boolean;
  /** CurseForge's id of the file, in place of the next free one. */
  fileNumber?: number;
  published?: Date;
  changelog?: string;
  /** Replace fields of the catalogues' documents. They may be changed later, through `release.options`. */
  modrinthFields?: Record<string, unknown>;
  curseforgeFields?: Record<string, unknown>;
}

const FIRST_FILE_NUMBER = 7_000_000;
const STARTED = Date.now();

const USUAL_LOADERS: Record<ProjectType, string[]> = {
  mod: ["fabric"],
  modpack: ["fabric"],
  resourcepack: ["minecraft"],
  datapack: ["datapack"],
  shader: ["iris", "optifine"],
};

/** A release as one catalogue publishes it. The ids are spelt as the launcher does. */
export class PublishedFile {
  private made?: { bytes: Buffer; sha1: string; sha512: string };

  constructor(
    readonly id: string,
    readonly projectId: string,
    readonly fileName: string,
    readonly url: string,
    private readonly make: () => Content,
  ) {}

  get bytes(): Buffer {
    return this.contents().bytes;
  }

  get sha1(): string {
    return this.contents().sha1;
  }

  get sha512(): string {
    return this.contents().sha512;
  }

  /** Nobody can hold a file that was never made, so this makes none. */
  hasDigest(algorithm: "sha1" | "sha512", digest: string): boolean {
    return this.made?.[algorithm] === digest;
  }

  private contents() {
    if (this.made) return this.made;
    const bytes = Buffer.from(this.make());
    this.made = { bytes, sha1: sha1(bytes), sha512: sha512(bytes) };
    return this.made;
  }
}

export class Release {
  readonly version: string;
  readonly channel: "release" | "beta" | "alpha";
  readonly games: string[];
  readonly loaders: string[];
  readonly published: string;
  /** CurseForge's id of the file. */
  readonly number: number;
  readonly modrinth: PublishedFile;
  readonly curseforge: PublishedFile;

  constructor(
    readonly project: Project,
    readonly options: ReleaseOptions,
    serial: number,
  ) {
    this.version = options.version ?? `${project.releases.length + 1}.0.0`;
    this.channel = options.channel ?? "release";
    this.games = options.games ?? ["1.21.1"];
    this.loaders = options.loaders ?? USUAL_LOADERS[project.type];
    this.published = (options.published ?? new Date(STARTED + serial)).toISOString();
    this.number = options.fileNumber ?? FIRST_FILE_NUMBER + serial;

    const id = modrinthId(`${project.slug} ${serial}`);
    this.modrinth = this.publish("modrinth", id, `${hosts.modrinth_cdn}/data/${project.modrinth.id}/versions/${id}`);
    const folder = `${Math.floor(this.number / 1000)}/${this.number % 1000}`;
    this.curseforge = this.publish("curseforge", `cf:${this.number}`, `${hosts.curseforge_edge}/files/${folder}`);
  }

  get name(): string {
    return `${this.project.title} ${this.version}`;
  }

  get downloads(): number {
    return Math.round((this.project.downloads / this.project.releases.length) * (0.6 + (this.number % 9) / 10));
  }

  get dependencies(): { relation: Relation; project: Project; pinned?: Release }[] {
    const related = (relation: Relation, targets: (Project | Release)[] = []) =>
      targets.map((target) =>
        target instanceof Release
          ? { relation, project: target.project, pinned: target }
          : { relation, project: target },
      );
    const { requires, suggests, incompatibleWith } = this.options;
    return [
      ...related("required", requires),
      ...related("optional", suggests),
      ...related("incompatible", incompatibleWith),
    ];
  }

  /** Takes it off both catalogues. */
  withdraw(): void {
    this.project.releases.splice(this.project.releases.indexOf(this), 1);
  }

  private publish(provider: Provider, id: string, folder: string): PublishedFile {
    const fileName = this.options.fileName ?? this.usualFileName(provider);
    const url = `https://${folder}/${encodeURIComponent(fileName)}`;
    const make = () => this.options.bytes ?? makeArchive(this, provider);
    return new PublishedFile(id, this.project[provider].id, fileName, url, make);
  }

  private usualFileName(provider: Provider): string {
    const { slug, type } = this.project;
    if (type === "mod") return `${slug}-${this.loaders[0]}-${this.version}+${this.games[0]}.jar`;
    return `${slug}-${this.version}.${type === "modpack" && provider === "modrinth" ? "mrpack" : "zip"}`;
  }
}
