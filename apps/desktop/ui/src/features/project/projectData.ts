/**
 * What the project page asks the catalogues for, each answer kept five minutes; a failure is never kept. Authors write
 * the links and pictures themselves, so each address is checked before it is shown.
 */
import {
  invokeCommand,
  isDesktopShell,
  type GalleryImage,
  type ProjectDetails,
  type ProjectMetadata,
  type Version,
} from "../../bridge";
import { parseSecureAddress, parseWebAddress } from "../../lib/address";
import { ExpiringCache } from "../../lib/expiringCache";
import { HOSTS } from "../../lib/hosts";
import { allowedImageAddress } from "../../lib/imageAddress";
import { MINUTE } from "../../lib/time";
import { alternatesOf, type Hit, type Provider } from "../../stores/catalogue";

const versions = new ExpiringCache<Version[]>(5 * MINUTE, 16);
const modrinthDetails = new ExpiringCache<ProjectDetails>(5 * MINUTE, 24);
const curseforgeMetadata = new ExpiringCache<ProjectMetadata>(5 * MINUTE, 24);
const creatorLists = new ExpiringCache<Creator[]>(5 * MINUTE, 32);
const bodies = new ExpiringCache<ProjectBody>(5 * MINUTE, 24);

export interface ProjectBody {
  body: string;
  gallery: GalleryImage[];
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

/** What the side panel shows besides the search hit's own fields. */
export interface ProjectInformation {
  creators: Creator[];
  links: ProjectLink[];
}

const sideKey = ({ provider, project_id }: Hit) => `${provider}:${project_id}`;
const withoutWww = (host: string) => host.replace(/^www\./, "");

function safeLink(address: string | null | undefined): string | undefined {
  return parseSecureAddress(address)?.href;
}

/** A picture of a person: from a catalogue's own hosts or one of the known avatar services. */
export function avatarAddress(address: string | null | undefined): string | null {
  const url = parseWebAddress(address);
  if (url?.protocol !== "https:") return null;
  return allowedImageAddress(url.href) ?? (HOSTS.avatar_images.includes(url.hostname) ? url.href : null);
}

function donationName(platform: string, url: URL): string {
  const onSite = (site: string) => url.hostname === site || url.hostname.endsWith(`.${site}`);
  if (/^patreon$/i.test(platform) || onSite("patreon.com")) return "Donate via Patreon";
  if (/^ko[- ]?fi$/i.test(platform) || onSite("ko-fi.com")) return "Donate via Ko-fi";
  if (platform === "Other") return "Donate";
  return `Donate via ${platform}`;
}

function link(name: string, address: string | null | undefined, donation = false): ProjectLink[] {
  const url = safeLink(address);
  return url ? [{ name, url, donation }] : [];
}

function donationLinks({ donation_urls }: ProjectDetails): ProjectLink[] {
  return (donation_urls ?? []).flatMap(({ platform, url }) => {
    const address = parseSecureAddress(url);
    return address ? link(donationName(platform, address), address.href, true) : [];
  });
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

function detailsOf(project: string): Promise<ProjectDetails> {
  return modrinthDetails.get(project, async () => {
    const [found] = await invokeCommand("modrinth_discovery_details", { ids: [project] });
    if (!found) throw new Error("This project is no longer available.");
    return found;
  });
}

function metadataOf(project: string): Promise<ProjectMetadata> {
  return curseforgeMetadata.get(project, () => invokeCommand("curseforge_project_metadata", { project }));
}

async function loadBody(hit: Hit): Promise<ProjectBody> {
  if (hit.provider === "modrinth") return detailsOf(hit.project_id);
  const [body, metadata] = await Promise.all([
    invokeCommand("curseforge_project_description", { project: hit.project_id }),
    metadataOf(hit.project_id),
  ]);
  return { body, gallery: metadata.screenshots };
}

/** The description and the gallery, whose pictures come only from the catalogues' own hosts, featured ones first. */
export function projectBody(hit: Hit): Promise<ProjectBody> {
  return bodies.get(sideKey(hit), async () => {
    const { body, gallery } = await loadBody(hit);
    const shown = gallery
      .filter((image) => allowedImageAddress(image.url))
      .sort((a, b) => Number(b.featured) - Number(a.featured));
    return { body, gallery: shown };
  });
}

async function sideLinks(hit: Hit): Promise<ProjectLink[]> {
  if (hit.provider === "modrinth") {
    const details = await detailsOf(hit.project_id);
    return [
      ...link("Source code", details.source_url),
      ...link("Report an issue", details.issues_url),
      ...link("Wiki", details.wiki_url),
      ...link("Discord", details.discord_url),
      ...donationLinks(details),
      ...(details.license ? link(`License · ${details.license.id}`, details.license.url) : []),
    ];
  }
  const { links } = await metadataOf(hit.project_id);
  const website = parseSecureAddress(links.websiteUrl);
  const onCurseForge = website && withoutWww(website.hostname) === withoutWww(HOSTS.curseforge_website);
  return [
    ...link("Source code", links.sourceUrl),
    ...link("Report an issue", links.issuesUrl),
    ...link("Wiki", links.wikiUrl),
    ...(onCurseForge ? [] : link("Website", website?.href)),
  ];
}

function projectCreators(hit: Hit): Promise<Creator[]> {
  return creatorLists.get(sideKey(hit), async () => {
    if (hit.provider === "curseforge") {
      const { authors } = await metadataOf(hit.project_id);
      return authors.map(({ name, url, avatarUrl }) => ({
        name,
        role: "Author",
        avatarUrl: avatarAddress(avatarUrl),
        url: safeLink(url) ?? null,
      }));
    }
    const members = await invokeCommand("modrinth_project_members", { project: hit.project_id });
    return members.map(({ user, role }) => ({
      name: user.username,
      role,
      avatarUrl: avatarAddress(user.avatar_url),
      url: `https://${HOSTS.modrinth_website}/user/${encodeURIComponent(user.username)}`,
    }));
  });
}

/** The creators of the primary side, and the links of both sides. */
export async function projectInformation(hit: Hit): Promise<ProjectInformation> {
  const [primary, ...sides] = alternatesOf(hit);
  const [creators, ...links] = await Promise.all([projectCreators(primary!), ...[primary!, ...sides].map(sideLinks)]);
  return { creators, links: combineLinks(links) };
}

export function projectVersions(provider: Provider, project: string): Promise<Version[]> {
  return versions.get(`${provider}:${project}`, async () => {
    if (provider === "curseforge" && !isDesktopShell()) {
      throw new Error("Open the desktop app to browse CurseForge versions.");
    }
    return invokeCommand(`${provider}_versions`, { project, id: null });
  });
}

/** The project's own page in its catalogue. */
export function catalogueAddress(hit: Hit): string {
  if (hit.provider === "modrinth") return `https://${HOSTS.modrinth_website}/project/${hit.project_id}`;
  const listed = hit.project_links?.find((address) => {
    const url = parseSecureAddress(address);
    return url?.hostname === HOSTS.curseforge_website && url.pathname.startsWith("/minecraft/");
  });
  return safeLink(listed) ?? `https://${HOSTS.curseforge_website}/projects/${hit.project_id.replace(/^cf:/, "")}`;
}
