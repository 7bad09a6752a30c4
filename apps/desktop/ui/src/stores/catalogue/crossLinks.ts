/**
 * Finds "also on CurseForge" links in a description, which may mix HTML and Markdown. The text is a stranger's, so it
 * is only ever scanned as text (parsing it would fetch its images), with patterns that cannot run away.
 */
import { projectInAddress } from "./projectAddress";
import { otherProvider, type Hit, type Provider } from "./vocabulary";

interface Link {
  address: string;
  label: string;
  /** The source of an image that a Markdown link uses as its label. */
  badge?: string;
}

const BLOCK_BREAK = /<\/?(?:p|div|li|tr|br)\b[^<>]*>|\n[ \t\r]*\n/i;
const HTML_LINK = /<a\b([^<>]*)>(.{0,4000}?)<\/a\s*>/gis;
const HTML_IMAGE = /<img\b([^<>]*)>/gi;
const HTML_TAG = /<[^<>]*>/g;
const MARKDOWN_LINK =
  /\[(?:!\[(?<alt>[^[\]]*)\]\((?<badge>[^()]*)\)|(?<label>[^[\]]*))\]\((?<address>https?:\/\/[^\s()]+)(?:\s[^()]*)?\)/gi;

function attribute(attributes: string, name: string): string {
  const [, quoted, single, bare] = new RegExp(`\\s${name}=(?:"([^"]*)"|'([^']*)'|(\\S+))`, "i").exec(attributes) ?? [];
  return quoted ?? single ?? bare ?? "";
}

function textOf(html: string): string {
  return html.replace(HTML_IMAGE, (_image, attributes: string) => attribute(attributes, "alt")).replace(HTML_TAG, "");
}

function linksIn(block: string): Link[] {
  const anchors = [...block.matchAll(HTML_LINK)].map(([, attributes = "", inner = ""]) => ({
    address: attribute(attributes, "href"),
    label: textOf(inner),
  }));
  const markdown = [...block.matchAll(MARKDOWN_LINK)].map(({ groups = {} }) => ({
    address: groups.address ?? "",
    label: groups.alt ?? groups.label ?? "",
    badge: groups.badge,
  }));
  return [...anchors, ...markdown];
}

function offersDownloadFrom(provider: Provider, { label, badge }: Link): boolean {
  const lead = "(?:(?:download|available|get|get it|view) (?:(?:on|from|at) )?)?";
  const wording = new RegExp(`^${lead}${provider}(?: (?:page|download|release))?$`, "i");
  return wording.test(label.replace(/\s+/g, " ").trim()) || (badge ?? "").toLowerCase().includes(provider);
}

/** The names by which a catalogue's addresses know the project. */
export function ownNames({ project_id, slug }: Pick<Hit, "project_id" | "slug">): string[] {
  return [project_id.replace(/^cf:/, ""), slug].filter(Boolean);
}

/** The addresses at which the description offers this project in the other catalogue. */
export function crossLinks(description: string, hit: Pick<Hit, "provider" | "project_id" | "slug">): string[] {
  function namesAnotherProject(address: string): boolean {
    const project = projectInAddress(address, hit.provider);
    return project !== undefined && !ownNames(hit).includes(project);
  }

  return description
    .split(BLOCK_BREAK)
    .map(linksIn)
    .filter((links) => !links.some(({ address }) => namesAnotherProject(address)))
    .flat()
    .filter((link) => offersDownloadFrom(otherProvider(hit.provider), link))
    .map(({ address }) => address);
}
