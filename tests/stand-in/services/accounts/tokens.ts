/** What the account services share: tokens that stand for something, and refusing what is not exactly right. */
import { randomBytes, randomUUID } from "node:crypto";
import { isDeepStrictEqual } from "node:util";

import { json, refuse, type Request } from "../..";

export const CLIENT_ID = "00000000402b5328";
export const SCOPE = "service::user.auth.xboxlive.com::MBI_SSL";
export const REDIRECT_URI = "https://login.live.com/oauth20_desktop.srf";

/**
 * What a service's tokens look like: the launcher must carry each one whole, and keep it out of the logs by its shape
 * too, since after a restart it no longer knows the token that an earlier game printed.
 * - "opaque": hexadecimal digits, for the stand-in's own handles;
 * - "signed web token": header, claims and signature in URL-safe base64, as the game's services sign their tokens;
 * - "encrypted web token": the five parts of Xbox Live's tokens;
 * - "microsoft access": a long standard base64 text, with "+", "/" and "=";
 * - "microsoft refresh" and "microsoft code": dotted texts with "!", "*" and "$" in them.
 */
export type TokenShape =
  "opaque" | "signed web token" | "encrypted web token" | "microsoft access" | "microsoft refresh" | "microsoft code";

const webPart = (value: object) => Buffer.from(JSON.stringify(value)).toString("base64url");
const randomPart = (bytes: number) => randomBytes(bytes).toString("base64url");
const digits = (count: number) => Array.from(randomBytes(count), (byte) => byte % 10).join("");

/** Letters, digits and the marks of Microsoft's own tokens. */
function microsoftText(length: number): string {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!*$";
  return Array.from(randomBytes(length), (byte) => alphabet[byte % alphabet.length]).join("");
}

function newToken(shape: TokenShape): string {
  const now = Math.floor(Date.now() / 1000);
  switch (shape) {
    case "opaque":
      return randomBytes(32).toString("hex");
    case "signed web token":
      return [
        webPart({ kid: randomBytes(3).toString("hex"), alg: "HS256" }),
        webPart({ xuid: digits(16), agg: "Adult", sub: randomUUID(), auth: "XBOX", iat: now, exp: now + 86_400 }),
        randomPart(32),
      ].join(".");
    case "encrypted web token":
      return [
        webPart({ enc: "A128CBC+HS256", alg: "RSA-OAEP", cty: "JWT", zip: "DEF", x5t: randomPart(20) }),
        randomPart(256),
        randomPart(16),
        randomPart(600),
        randomPart(16),
      ].join(".");
    case "microsoft access":
      return `EwA${randomBytes(700).toString("base64")}`;
    case "microsoft refresh":
      return `M.C5${digits(2)}_BAY.0.U.-${microsoftText(300)}`;
    case "microsoft code":
      return `M.C5${digits(2)}_BAY.2.U.${randomUUID()}`;
  }
}

export class Tokens<Meaning> {
  /** Every token that was ever given out, for tests that look for leaks. */
  readonly issued: string[] = [];
  private readonly valid = new Map<string, Meaning>();

  constructor(private readonly shape: TokenShape = "opaque") {}

  issue(meaning: Meaning): string {
    const token = newToken(this.shape);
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
