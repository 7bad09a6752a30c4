/** What can be learnt about a project to recognise it in the other catalogue. What cannot be fetched counts as none. */
import { invokeCommand, type ProjectDetails, type Version } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { createLimiter } from "../../lib/limiter";
import { HOUR } from "../../lib/time";
import { crossLinks } from "./crossLinks";
import type { Hit } from "./vocabulary";

export interface Evidence {
  links: string[];
  source?: string | null;
}

const NO_EVIDENCE: Evidence = { links: [] };

const evidence = new ExpiringCache<Evidence>(HOUR, 1600);
const releases = new ExpiringCache<Set<string>>(HOUR, 256);
const limitDescriptions = createLimiter(6);

function modrinthEvidence(hit: Hit, all: ProjectDetails[]): Evidence {
  const details = all.find(({ id }) => id === hit.project_id);
  if (!details) return NO_EVIDENCE;
  const links = [details.source_url, details.wiki_url, details.issues_url, ...crossLinks(details.body, hit)];
  return { links: links.filter((link): link is string => Boolean(link)), source: details.source_url };
}

async function curseforgeEvidence(hit: Hit): Promise<Evidence> {
  const project = hit.project_id;
  const description = await limitDescriptions(() => invokeCommand("curseforge_project_description", { project }));
  return { links: crossLinks(description, hit) };
}

/** Each hit with its evidence. All Modrinth projects that are not known yet share one request. */
export function gatherEvidence(hits: Hit[]): Promise<[Hit, Evidence][]> {
  const ids = hits
    .filter((hit) => hit.provider === "modrinth" && !evidence.has(hit.project_id))
    .map((hit) => hit.project_id);
  let details: Promise<ProjectDetails[]> | undefined;

  async function load(hit: Hit): Promise<Evidence> {
    if (hit.provider === "curseforge") return curseforgeEvidence(hit);
    details ??= invokeCommand("modrinth_discovery_details", { ids });
    return modrinthEvidence(hit, await details);
  }

  const evidenceOf = (hit: Hit) => evidence.get(hit.project_id, () => load(hit)).catch(() => NO_EVIDENCE);
  return Promise.all(hits.map(async (hit) => [hit, await evidenceOf(hit)]));
}

function primarySha1({ files }: Version): string {
  const file = files.find(({ primary }) => primary) ?? files[0];
  return file?.hashes.sha1?.toLowerCase() ?? "";
}

function releaseHashes({ provider, project_id: project }: Hit): Promise<Set<string>> {
  return releases.get(project, async () => {
    const versions = await invokeCommand(`${provider}_versions`, { project, id: null });
    const hashes = versions.filter(({ project_id }) => project_id === project).map(primarySha1);
    return new Set(hashes.filter((hash) => /^[0-9a-f]{40}$/.test(hash)));
  });
}

/** Whether both catalogues offer the very same file for these two projects. */
export async function shareRelease(left: Hit, right: Hit): Promise<boolean> {
  const [modrinth, curseforge] = left.provider === "modrinth" ? [left, right] : [right, left];
  try {
    const known = await releaseHashes(modrinth);
    if (known.size === 0) return false;
    // Listing CurseForge's files takes many requests; the hashes in the hit usually settle it.
    if (curseforge.latest_hashes?.some((hash) => known.has(hash.toLowerCase()))) return true;
    return [...(await releaseHashes(curseforge))].some((hash) => known.has(hash));
  } catch {
    return false;
  }
}
