/**
 * Recognises one project in both catalogues. A like title or repository only makes a candidate, since forks share
 * those; it takes an identical file or a link from one page to the other to make a match.
 */
import type { ProjectType } from "../../bridge";
import { ownNames } from "./crossLinks";
import { gatherEvidence, shareRelease, type Evidence } from "./evidence";
import { projectInAddress, repositoryKey } from "./projectAddress";
import { otherProvider, type Hit } from "./vocabulary";

export interface Match {
  left: Hit;
  right: Hit;
  evidence: "file" | "link";
}

interface KnownHit {
  hit: Hit;
  /** Its names in its own catalogue. */
  names: string[];
  /** The names of the other catalogue's projects that it links to. */
  linksTo: string[];
  candidateKeys: string[];
}

const normalise = (text: string) => text.trim().replace(/\s+/g, " ").toLowerCase();
const overlap = (left: string[], right: string[]) => left.some((key) => right.includes(key));

/**
 * CurseForge names every author of a project, joined by ", ", where Modrinth names the owner alone; so each name on
 * its own stands for the project.
 */
function authorNames(author: string): string[] {
  return [...new Set(author.split(",").map(normalise).filter(Boolean))];
}

function candidateKeys(hit: Hit, { source }: Evidence): string[] {
  const repository = repositoryKey(source ?? hit.source_url);
  const title = normalise(hit.title);
  const byAuthor = title ? authorNames(hit.author).map((author) => JSON.stringify([title, author])) : [];
  return [...(repository ? [`repo:${repository}`] : []), ...byAuthor];
}

function describe(hit: Hit, evidence: Evidence, type: ProjectType): KnownHit {
  const addresses = [...(hit.project_links ?? []), ...evidence.links];
  return {
    hit,
    names: ownNames(hit),
    linksTo: addresses.flatMap((address) => projectInAddress(address, otherProvider(hit.provider), type) ?? []),
    candidateKeys: candidateKeys(hit, evidence),
  };
}

const areLinked = (a: KnownHit, b: KnownHit) => overlap(a.linksTo, b.names) || overlap(b.linksTo, a.names);
const areCandidates = (a: KnownHit, b: KnownHit) => overlap(a.candidateKeys, b.candidateKeys);

async function judge(a: KnownHit, b: KnownHit): Promise<Match[]> {
  const hits = { left: a.hit, right: b.hit };
  if (areCandidates(a, b) && (await shareRelease(a.hit, b.hit))) return [{ ...hits, evidence: "file" }];
  return areLinked(a, b) ? [{ ...hits, evidence: "link" }] : [];
}

/** The matcher remembers every hit it was given, and answers the matches that the new ones add. */
export function createMatcher(type: ProjectType): (hits: Hit[]) => Promise<Match[]> {
  const known: KnownHit[] = [];

  return async (hits) => {
    const verdicts: Promise<Match[]>[] = [];
    for (const [hit, evidence] of await gatherEvidence(hits)) {
      const added = describe(hit, evidence, type);
      for (const other of known) {
        const related = other.hit.provider !== hit.provider && (areLinked(added, other) || areCandidates(added, other));
        if (related) verdicts.push(judge(added, other));
      }
      known.push(added);
    }
    return (await Promise.all(verdicts)).flat();
  };
}

/**
 * Each paired hit's partner, in both directions. Files decide before links, and a hit with two matches of one strength
 * is paired with neither, nor later by a weaker one: a wrong pair would install another author's project.
 */
export function pairMatches(matches: Match[]): Map<Hit, Hit> {
  const partners = new Map<Hit, Hit>();
  const taken = new Set<Hit>();

  for (const strength of ["file", "link"]) {
    const round = matches.filter(
      ({ left, right, evidence }) => evidence === strength && !taken.has(left) && !taken.has(right),
    );
    const involved = round.flatMap(({ left, right }) => [left, right]);
    const matchesOnce = (hit: Hit) => involved.indexOf(hit) === involved.lastIndexOf(hit);
    for (const { left, right } of round) {
      if (matchesOnce(left) && matchesOnce(right)) partners.set(left, right).set(right, left);
    }
    involved.forEach((hit) => taken.add(hit));
  }
  return partners;
}
