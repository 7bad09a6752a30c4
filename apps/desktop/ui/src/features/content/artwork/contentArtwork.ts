/**
 * Pictures beside installed files: a file's own icon, else its catalogue project's. Finding a project may take an
 * archive read and a lookup by digest, so one loader serves the whole page, remembers what it found and never runs
 * more than four network loads at once.
 */
import { invokeCommand, type ContentKind } from "../../../bridge";
import { ExpiringCache } from "../../../lib/expiringCache";
import { createLimiter } from "../../../lib/limiter";
import { HOUR, MINUTE, SECOND } from "../../../lib/time";

export interface ArtworkItem {
  key: string;
  filename?: string;
  project?: string;
  hash?: string;
}

export interface FileAccess {
  embeddedIcon(): Promise<string | null>;
  digest(): Promise<string | null>;
}

const DECODE_LIMIT = 10 * SECOND;

/** Decodes the picture first, so that an address that is accepted also shows. */
async function checkPicture(address: string, limit = DECODE_LIMIT): Promise<string> {
  const image = new Image();
  image.referrerPolicy = "no-referrer";
  image.src = address;
  let timer: number | undefined;
  const late = new Promise<never>((_, reject) => {
    timer = window.setTimeout(() => {
      image.src = "";
      reject(new Error("Artwork timed out"));
    }, limit);
  });
  try {
    await Promise.race([image.decode(), late]);
    return address;
  } finally {
    window.clearTimeout(timer);
  }
}

export class ContentArtworkLoader {
  readonly pictures = new ExpiringCache<string | null>(10 * MINUTE, 512);
  readonly #projectIcons = new ExpiringCache<string | null>(HOUR, 512);
  readonly #identities = new ExpiringCache<string | null>(HOUR, 512);
  readonly #network = createLimiter(4);
  readonly #check: (address: string) => Promise<string>;

  constructor(check: (address: string) => Promise<string> = checkPicture) {
    this.#check = check;
  }

  peekArtwork(key: string): string | null | undefined {
    return this.pictures.peek(key);
  }

  #projectIcon(project: string): Promise<string | null> {
    return this.#projectIcons.get(project, async () => {
      const address = await invokeCommand("provider_project_icon", { project });
      return address ? this.#check(address) : null;
    });
  }

  loadArtwork(key: string, item: ArtworkItem, files: FileAccess): Promise<string | null> {
    return this.pictures.get(key, async () => {
      const embedded = await files.embeddedIcon();
      if (embedded) {
        const checked = await this.#check(embedded).catch(() => undefined);
        if (checked) return checked;
      }
      return this.#network(async () => {
        let failure: unknown;
        if (item.project) {
          try {
            const icon = await this.#projectIcon(item.project);
            if (icon) return icon;
          } catch (error) {
            failure = error;
          }
          if (!item.project.startsWith("cf:")) {
            if (failure) throw failure;
            return null;
          }
        }
        const digest = item.hash ?? (await files.digest());
        if (digest) {
          const project = await this.#identities.get(digest, async () => {
            const found = await invokeCommand("identify_modrinth_projects", { hashes: [digest] });
            return found[digest] ?? null;
          });
          if (project) return this.#projectIcon(project);
        }
        if (failure) throw failure;
        return null;
      });
    });
  }

  loadProjectArtwork(key: string, project: string): Promise<string | null> {
    return this.pictures.get(key, () => this.#network(() => this.#projectIcon(project)));
  }
}

export const contentArtwork = new ContentArtworkLoader();

export function artworkKey(instance: string, kind: ContentKind = "mod", item: string): string {
  return `${instance}:${kind}:${item}`;
}

export function fileAccess(id: string, kind: ContentKind, filename: string): FileAccess {
  return {
    async embeddedIcon() {
      const icons = await invokeCommand("content_icons", { id, kind, filenames: [filename] });
      return icons[filename] ?? null;
    },
    async digest() {
      const [identity] = await invokeCommand("content_identity_files", { id, kind, filenames: [filename] });
      return identity?.sha512 ?? null;
    },
  };
}
