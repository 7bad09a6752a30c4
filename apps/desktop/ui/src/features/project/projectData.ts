/** What the project page asks the catalogues for, each answer kept five minutes; a failure is never kept. */
import { invokeCommand, isDesktopShell, type GalleryImage, type Version } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { HOSTS } from "../../lib/hosts";
import { allowedImageAddress } from "../../lib/imageAddress";
import { MINUTE } from "../../lib/time";
import type { Hit, Provider } from "../../stores/catalogue";

const versions = new ExpiringCache<Version[]>(5 * MINUTE, 16);
const details = new ExpiringCache<ProjectBody>(5 * MINUTE, 24);

export interface ProjectBody {
  body: string;
  gallery: GalleryImage[];
  links: ProjectLink[];
  creators: Creator[];
}

export interface ProjectLink {
  name: string;
  url: string;
  donation: boolean;
}

export interface Creator {
  name: string;
  role: string;
  avatarUrl: string | null;
  url: string | null;
}

function safeLink(address: string | null | undefined): string | undefined {
  if (!address) return undefined;
  try {
    const url = new URL(address);
    return url.protocol === "https:" && !url.username && !url.password ? url.href : undefined;
  } catch {
    return undefined;
  }
}

function donationName(platform: string, url: string): string {
  const host = (() => {
    try {
      return new URL(url).hostname;
    } catch {
      return "";
    }
  })();
  if (/^patreon$/i.test(platform) || /(^|\.)patreon\.com$/.test(host)) return "Donate via Patreon";
  if (/^ko[- ]?fi$/i.test(platform) || /(^|\.)ko-fi\.com$/.test(host)) return "Donate via Ko-fi";
  if (platform === "Other") return "Donate";
  return `Donate via ${platform}`;
}

/** Both sides' links in side order, the same address once. */
export function combineLinks(lists: ProjectLink[][]): ProjectLink[] {
  const seen = new Set<string>();
  return lists.flat().filter(({ url }) => {
    const key = url.replace(/\/$/, "");
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

function link(name: string, url: string | null | undefined, donation = false): ProjectLink[] {
  const safe = safeLink(url);
  return safe ? [{ name, url: safe, donation }] : [];
}

async function loadModrinth(hit: Hit): Promise<ProjectBody> {
  const [[found], members] = await Promise.all([
    invokeCommand("modrinth_discovery_details", { ids: [hit.project_id] }),
    invokeCommand("modrinth_project_members", { project: hit.project_id }).catch(() => []),
  ]);
  if (!found) throw new Error("This project is no longer available.");
  const links = [
    ...link("Source code", found.source_url),
    ...link("Report an issue", found.issues_url),
    ...link("Wiki", found.wiki_url),
    ...link("Discord", found.discord_url),
    ...(found.donation_urls ?? []).flatMap(({ platform, url }) => link(donationName(platform, url), url, true)),
    ...(found.license ? link(`License · ${found.license.id}`, found.license.url) : []),
  ];
  const creators = members.map(({ user, role }) => ({
    name: user.username,
    role,
    avatarUrl: user.avatar_url,
    url: `https://${HOSTS.modrinth_website}/user/${encodeURIComponent(user.username)}`,
  }));
  return { body: found.body, gallery: found.gallery, links, creators };
}

async function loadCurseForge(hit: Hit): Promise<ProjectBody> {
  const [body, metadata] = await Promise.all([
    invokeCommand("curseforge_project_description", { project: hit.project_id }),
    invokeCommand("curseforge_project_metadata", { project: hit.project_id }),
  ]);
  const website = safeLink(metadata.links.websiteUrl);
  const onCurseForge = website && new URL(website).hostname === HOSTS.curseforge_website;
  const links = [
    ...link("Source code", metadata.links.sourceUrl),
    ...link("Report an issue", metadata.links.issuesUrl),
    ...link("Wiki", metadata.links.wikiUrl),
    ...(onCurseForge ? [] : link("Website", website)),
  ];
  const creators = metadata.authors.map((author) => ({ ...author, role: "Author" }));
  return { body, gallery: metadata.screenshots, links, creators };
}

export function projectBody(hit: Hit): Promise<ProjectBody> {
  return details.get(`${hit.provider}:${hit.project_id}`, async () => {
    const loaded = await (hit.provider === "modrinth" ? loadModrinth : loadCurseForge)(hit);
    const gallery = loaded.gallery
      .filter((image) => allowedImageAddress(image.url))
      .sort((a, b) => Number(b.featured) - Number(a.featured));
    return { ...loaded, gallery };
  });
}

export function projectVersions(provider: Provider, project: string): Promise<Version[]> {
  return versions.get(`${provider}:${project}`, async () => {
    if (provider === "curseforge" && !isDesktopShell()) {
      throw new Error("Open the desktop app to browse CurseForge versions.");
    }
    return invokeCommand(`${provider}_versions`, { project, id: null });
  });
}

export function catalogueAddress(hit: Hit): string {
  if (hit.provider === "modrinth") return `https://${HOSTS.modrinth_website}/project/${hit.project_id}`;
  const listed = hit.project_links?.find((address) => {
    try {
      const url = new URL(address);
      return url.hostname === HOSTS.curseforge_website && url.pathname.startsWith("/minecraft/");
    } catch {
      return false;
    }
  });
  return listed ?? `https://${HOSTS.curseforge_website}/projects/${hit.project_id.replace(/^cf:/, "")}`;
}
