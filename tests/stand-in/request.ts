/** A request as the stand-in received it, and the ways to pick requests by address. */
import type { IncomingHttpHeaders } from "node:http";

export class Request {
  readonly host: string;
  /** Percent-decoded. `target` is what was sent. */
  readonly path: string;
  readonly query: URLSearchParams;
  /** The status that was answered, once there is one. */
  status?: number;

  constructor(
    readonly method: string,
    readonly origin: string,
    /** The path and query, exactly as sent. */
    readonly target: string,
    readonly headers: IncomingHttpHeaders,
    readonly body: Buffer,
  ) {
    const url = new URL(this.url);
    this.host = url.hostname;
    this.path = decoded(url.pathname);
    this.query = url.searchParams;
  }

  get url(): string {
    return this.origin + this.target;
  }

  /** Host and decoded path: what routes and faults are matched against. */
  get address(): string {
    return this.host + this.path;
  }

  header(name: string): string | undefined {
    return this.headers[name.toLowerCase()]?.toString();
  }

  text(): string {
    return this.body.toString();
  }

  json<T = unknown>(): T {
    return JSON.parse(this.text()) as T;
  }

  form(): URLSearchParams {
    return new URLSearchParams(this.text());
  }
}

function decoded(path: string): string {
  try {
    return decodeURIComponent(path);
  } catch {
    return path;
  }
}

/** "https://host/a%20b?c" and "host/a b" are one address. */
export function addressOf(url: string): string {
  return decoded(url.replace(/^https?:\/\//, "").replace(/\?.*/, ""));
}

/** Compiles "host/path": `:name` stands for text within one segment, `*` for anything, a bare host for all its paths. */
export function compilePattern(pattern: string): RegExp {
  const address = addressOf(pattern);
  const source = (address.includes("/") ? address : `${address}/*`)
    .replace(/[.+?^${}()|[\]\\]/g, "\\$&")
    .replace(/:([A-Za-z]\w*)/g, "(?<$1>[^/]+)")
    .replaceAll("*", "(.*)");
  return new RegExp(`^${source}$`);
}

/** An address pattern, an expression to search the whole URL for, or a predicate. */
export type Match = string | RegExp | ((request: Request) => boolean);

export function matcher(match: Match): (request: Request) => boolean {
  if (typeof match === "function") return match;
  if (match instanceof RegExp) return (request) => match.test(request.url);
  const pattern = compilePattern(match);
  return (request) => pattern.test(request.address);
}
