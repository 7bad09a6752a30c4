/** What the account services share: tokens that stand for something, and refusing what is not exactly right. */
import { randomBytes } from "node:crypto";
import { isDeepStrictEqual } from "node:util";

import { json, refuse, type Request } from "../..";

export const CLIENT_ID = "00000000402b5328";
export const SCOPE = "service::user.auth.xboxlive.com::MBI_SSL";
export const REDIRECT_URI = "https://login.live.com/oauth20_desktop.srf";

export class Tokens<Meaning> {
  /** Every token that was ever given out, for tests that look for leaks. */
  readonly issued: string[] = [];
  private readonly valid = new Map<string, Meaning>();

  issue(meaning: Meaning): string {
    const token = randomBytes(32).toString("hex");
    this.issued.push(token);
    this.valid.set(token, meaning);
    return token;
  }

  find(token: unknown): Meaning | undefined {
    return this.valid.get(String(token));
  }

  /** Refuses the request when the token is not valid. */
  check(token: unknown): Meaning {
    return this.find(token) ?? refuse(json({ error: "unknown token" }, 401));
  }

  /** Like `find`, but the token is valid no longer. */
  spend(token: unknown): Meaning | undefined {
    const meaning = this.find(token);
    this.valid.delete(String(token));
    return meaning;
  }

  revoke(matches: (meaning: Meaning) => boolean = () => true): void {
    for (const [token, meaning] of this.valid) if (matches(meaning)) this.valid.delete(token);
  }

  meanings(): Meaning[] {
    return [...this.valid.values()];
  }
}

export function bearer(request: Request): string | undefined {
  return /^Bearer (\S+)$/.exec(request.header("authorization") ?? "")?.[1];
}

export function demand(condition: unknown, error: string, code = 400): asserts condition {
  if (!condition) refuse(json({ error }, code));
}

export function demandFields(actual: object, expected: Record<string, unknown>): void {
  for (const [key, value] of Object.entries(expected)) {
    demand(isDeepStrictEqual((actual as Record<string, unknown>)[key], value), `wrong ${key}`);
  }
}

export function jsonBody<Body>(request: Request): Body {
  demand(request.header("content-type") === "application/json", "not JSON", 415);
  return request.json<Body>();
}
