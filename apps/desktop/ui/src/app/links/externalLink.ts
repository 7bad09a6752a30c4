// Where a link really leads. Descriptions are written by strangers, and CurseForge wraps their links in its own.
import { HOSTS } from "../../lib/hosts";

interface Destination {
  url: URL;
  /** The site that forwards to `url`. */
  via?: string;
}

export interface ExternalLink extends Destination {
  element: HTMLElement;
}

function parseSecure(address: string): URL | undefined {
  if (!URL.canParse(address)) return undefined;
  const url = new URL(address);
  return url.protocol === "https:" && !url.username && !url.password ? url : undefined;
}

function withoutWww(host: string): string {
  return host.replace(/^www\./, "");
}

function unwrap(remote: string): URL | undefined {
  try {
    return parseSecure(/^https%3a/i.test(remote) ? decodeURIComponent(remote) : remote);
  } catch {
    return undefined;
  }
}

export function destinationOf(address: string): Destination | undefined {
  const url = parseSecure(address);
  if (!url || url.origin === location.origin) return undefined;

  const site = withoutWww(url.host);
  if (site !== withoutWww(HOSTS.curseforge_website) || url.pathname !== "/linkout") return { url };
  const target = unwrap(url.searchParams.get("remoteUrl") ?? "");
  return target && { url: target, via: site };
}

/** The external link that an event's target lies in. */
export function externalLinkAt(target: EventTarget | null): ExternalLink | undefined {
  const element = target instanceof Element ? target.closest<HTMLElement>("a[href], [data-external-href]") : null;
  if (!element) return undefined;
  const destination = destinationOf(element.dataset.externalHref ?? element.getAttribute("href") ?? "");
  return destination && { ...destination, element };
}
