/** Xbox Live's device, SISU and XSTS services. Every request must be signed by the device's key, at the right time. */
import { createPublicKey, verify, type JsonWebKey } from "node:crypto";

import { hosts, json, Refusal, type Reply, type Request, type Router, type StandIn } from "../..";
import { Microsoft } from "./microsoft";
import type { Player } from "./players";
import { CLIENT_ID, demand, demandFields, jsonBody, REDIRECT_URI, SCOPE, Tokens } from "./tokens";

const NO_XBOX_PROFILE = 2148916233;
const MS_FROM_1601_TO_1970 = 11_644_473_600_000;

export class Xbox {
  static hosts = [hosts.xbox_device, hosts.xbox_sisu, hosts.xbox_xsts];
  /** How far the services' clock is ahead of this machine's. */
  clockOffsetMs = 0;
  /** What the game's login accepts. A player's user hash is their `uuid`. */
  readonly gameTokens = new Tokens<Player>("encrypted web token");

  private readonly devices = new Tokens<JsonWebKey>("encrypted web token");
  private readonly sessions = new Tokens<JsonWebKey>();
  private readonly titles = new Tokens<JsonWebKey>("encrypted web token");
  private readonly users = new Tokens<Player>("encrypted web token");
  private readonly microsoft: Microsoft;

  constructor(routes: Router, standIn: StandIn) {
    this.microsoft = standIn.service(Microsoft);
    routes.post(hosts.xbox_device, "/device/authenticate", this.dated(this.authenticateDevice));
    routes.post(hosts.xbox_sisu, "/authenticate", this.dated(this.startSignIn));
    routes.post(hosts.xbox_sisu, "/authorize", this.dated(this.authorizeUser));
    routes.post(hosts.xbox_xsts, "/xsts/authorize", this.dated(this.authorizeGame));
  }

  private authenticateDevice(request: Request): Reply {
    const body = jsonBody<{ Properties: { Id: string; ProofKey: JsonWebKey } }>(request);
    const { Id, ProofKey } = body.Properties;
    demandFields(body, { RelyingParty: "http://auth.xboxlive.com", TokenType: "JWT" });
    demandFields(body.Properties, { AuthMethod: "ProofOfPossession", DeviceType: "Win32" });
    demandFields(ProofKey, { kty: "EC", crv: "P-256", alg: "ES256", use: "sig" });
    demand(/^\{[\da-f-]{36}\}$/i.test(Id), "wrong Id");
    this.checkSignature(request, ProofKey);
    return json(this.token(this.devices.issue(ProofKey)));
  }

  private startSignIn(request: Request): Reply {
    const body = jsonBody<{ DeviceToken: string; Query: { code_challenge?: string; state?: string } }>(request);
    const device = this.signingDevice(request, body.DeviceToken);
    demandFields(body, { AppId: CLIENT_ID, TitleId: "1794566092", RedirectUri: REDIRECT_URI, Offers: [SCOPE] });
    demandFields(body, { Sandbox: "RETAIL", TokenType: "code" });
    demandFields(body.Query, { code_challenge_method: "S256" });
    const { code_challenge: challenge, state } = body.Query;
    demand(challenge && state, "no challenge or state");
    const page = this.microsoft.pageFor({ challenge, state });
    return json({ MsaOauthRedirect: page }, 200, { "X-SessionId": this.sessions.issue(device) });
  }

  private authorizeUser(request: Request): Reply {
    const body = jsonBody<{ AccessToken: string; DeviceToken: string; SessionId?: string }>(request);
    const device = this.signingDevice(request, body.DeviceToken);
    demandFields(body, { AppId: CLIENT_ID, Sandbox: "RETAIL", SiteName: "user.auth.xboxlive.com", ProofKey: device });
    demand(body.SessionId === undefined || this.sessions.spend(body.SessionId) === device, "wrong SessionId");
    const player = this.microsoft.accessTokens.check(/^t=(.*)/.exec(body.AccessToken)?.[1]);
    return json({ UserToken: this.token(this.users.issue(player)), TitleToken: this.token(this.titles.issue(device)) });
  }

  private authorizeGame(request: Request): Reply {
    const body = jsonBody<{ Properties: { DeviceToken: string; TitleToken: string; UserTokens: string[] } }>(request);
    const { DeviceToken, TitleToken, UserTokens } = body.Properties;
    const device = this.signingDevice(request, DeviceToken);
    demandFields(body, { RelyingParty: "rp://api.minecraftservices.com/", TokenType: "JWT" });
    demandFields(body.Properties, { SandboxId: "RETAIL" });
    demand(this.titles.check(TitleToken) === device, "the title token is another device's", 401);
    const player = this.users.check(UserTokens[0]);
    if (player.lacks === "xbox profile") return json({ XErr: NO_XBOX_PROFILE }, 401);
    return json(this.token(this.gameTokens.issue(player), { xui: [{ uhs: player.uuid }] }));
  }

  private signingDevice(request: Request, deviceToken: string): JsonWebKey {
    const key = this.devices.check(deviceToken);
    this.checkSignature(request, key);
    return key;
  }

  private checkSignature(request: Request, proofKey: JsonWebKey): void {
    demand(request.header("x-xbl-contract-version") === "1", "wrong contract version");
    const header = Buffer.from(request.header("signature") ?? "", "base64");
    demand(header.length === 76 && header.readUInt32BE() === 1, "malformed signature", 403);
    const signedAt = Number(header.readBigUInt64BE(4) / 10_000n) - MS_FROM_1601_TO_1970;
    demand(Math.abs(signedAt - this.now().getTime()) < 300_000, "stale signature", 403);

    const authorization = request.header("authorization") ?? "";
    const pieces = [
      header.subarray(0, 4),
      header.subarray(4, 12),
      request.method,
      request.target,
      authorization,
      request.body,
    ];
    const signed = Buffer.concat(pieces.flatMap((piece) => [Buffer.from(piece), Buffer.of(0)]));
    const key = createPublicKey({ key: proofKey, format: "jwk" });
    demand(verify("sha256", signed, { key, dsaEncoding: "ieee-p1363" }, header.subarray(12)), "wrong signature", 403);
  }

  private now(): Date {
    return new Date(Date.now() + this.clockOffsetMs);
  }

  private token(Token: string, DisplayClaims = {}) {
    return { Token, NotAfter: new Date(this.now().getTime() + 86_400_000).toISOString(), DisplayClaims };
  }

  /** Refusals too tell the services' time. */
  private dated(handler: (this: Xbox, request: Request) => Reply): (request: Request) => Reply {
    const stamp = (reply: Reply) => ({ ...reply, headers: { ...reply.headers, date: this.now().toUTCString() } });
    return (request) => {
      try {
        return stamp(handler.call(this, request));
      } catch (error) {
        if (error instanceof Refusal) return stamp(error.reply);
        throw error;
      }
    };
  }
}
