/** What an address from a project's page says about which project it is. */
import type { ProjectType } from "../../bridge";
import { parseWebAddress } from "../../lib/address";
import { HOSTS } from "../../lib/hosts";
import { PROJECT_TYPES, type Provider } from "./vocabulary";

const CURSEFORGE_SECTIONS: Record<ProjectType, string> = {
  mod: "mc-mods",
  modpack: "modpacks",
  datapack: "data-packs",
  shader: "shaders",
  resourcepack: "texture-packs",
};

const WEBSITES: Record<Provider, string> = { modrinth: HOSTS.modrinth_website, curseforge: HOSTS.curseforge_website };

// Only recognised in addresses, never contacted.
const OTHER_CODE_HOSTS = ["codeberg.org", "bitbucket.org"];

const withoutWww = (host: string) => host.replace(/^www\./, "");

function hostAndSegments(address: string | null | undefined): { host: string; segments: string[] } | undefined {
  const url = parseWebAddress(address);
  return url && { host: withoutWww(url.hostname), segments: url.pathname.replace(/\/$/, "").split("/").slice(1) };
}

function modrinthProject([section = "", project, ...rest]: string[], types: ProjectType[]): string | undefined {
  const sections = ["project", ...types, ...(types.includes("datapack") ? ["mod"] : [])];
  return rest.length === 0 && sections.includes(section) ? project : undefined;
}

function curseforgeProject([first, second = "", slug, ...rest]: string[], types: ProjectType[]): string | undefined {
  if (first === "projects") return slug === undefined && /^\d+$/.test(second) ? second : undefined;
  const inSection = first === "minecraft" && types.some((type) => CURSEFORGE_SECTIONS[type] === second);
  return inSection && rest.length === 0 ? slug?.toLowerCase() : undefined;
}

/** The id or slug of the project whose page in that catalogue the address is; any type when none is given. */
export function projectInAddress(address: string, provider: Provider, type?: ProjectType): string | undefined {
  const parts = hostAndSegments(address);
  if (parts?.host !== withoutWww(WEBSITES[provider])) return undefined;
  const read = provider === "modrinth" ? modrinthProject : curseforgeProject;
  return read(parts.segments, type ? [type] : PROJECT_TYPES) || undefined;
}

/** Equal for two spellings of the same source repository; undefined for any other address. */
export function repositoryKey(address: string | null | undefined): string | undefined {
  const parts = hostAndSegments(address);
  if (!parts || parts.segments.length < 2 || !parts.segments.every((segment) => /^[\w.-]+$/.test(segment))) {
    return undefined;
  }
  const { host, segments } = parts;
  const key = [host, ...segments].join("/").replace(/\.git$/i, "");
  if (host === HOSTS.gitlab) return key;
  if (segments.length > 2) return undefined;
  if (host === HOSTS.github) return key.toLowerCase();
  return OTHER_CODE_HOSTS.includes(host) ? key : undefined;
}
