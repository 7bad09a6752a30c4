/** The Microsoft account service: its sign-in page, and OAuth with PKCE and refresh tokens that are good once. */
import { createHash } from "node:crypto";

import { hosts, html, json, redirect, type Reply, type Request, type Router, type StandIn } from "../..";
import { FIRST_PLAYER, Players, type Player, type PlayerName } from "./players";
import { signInPage } from "./sign-in-page";
import { CLIENT_ID, demand, demandFields, REDIRECT_URI, SCOPE, Tokens } from "./tokens";

interface Attempt {
  challenge: string;
  state: string;
}

export class Microsoft {
  static hosts = [hosts.microsoft_login];
  /** Who signs in where no browser shows the page. With null, nobody does and the window stays open. */
  choice: PlayerName | null = FIRST_PLAYER;
  readonly accessTokens = new Tokens<Player>("microsoft access");
  readonly refreshTokens = new Tokens<Player>("microsoft refresh");

  private readonly attempts = new Tokens<Attempt>();
  private readonly codes = new Tokens<{ player: Player; challenge: string }>("microsoft code");
  private readonly players: Players;

  constructor(routes: Router, standIn: StandIn) {
    this.players = standIn.service(Players);
    routes.get(hosts.microsoft_login, "/oauth20_authorize.srf", (request) => this.showPage(request));
    routes.get(hosts.microsoft_login, "/choose", ({ query }) => this.choose(query.get("attempt"), query.get("player")));
    routes.post(hosts.microsoft_login, "/oauth20_token.srf", (request) => this.grantTokens(request));
  }

  pageFor(attempt: Attempt): string {
    return `https://${hosts.microsoft_login}/oauth20_authorize.srf?attempt=${this.attempts.issue(attempt)}`;
  }

  revoke(player: Player): void {
    this.refreshTokens.revoke((owner) => owner === player);
  }

  private showPage(request: Request): Reply {
    const attempt = request.query.get("attempt") ?? "";
    this.attempts.check(attempt);
    const isBrowser = request.header("accept")?.includes("text/html");
    if (isBrowser || !this.choice) return html(signInPage(attempt, this.players.all.slice(0, 3)));
    return redirect(`/choose?${new URLSearchParams({ attempt, player: this.choice })}`);
  }

  private choose(attemptToken: string | null, name: string | null): Reply {
    const attempt = this.attempts.find(attemptToken);
    const player = this.players.find(name ?? "");
    demand(attempt && player, "unknown attempt or player");
    const code = this.codes.issue({ player, challenge: attempt.challenge });
    return redirect(`${REDIRECT_URI}?${new URLSearchParams({ code, state: attempt.state })}`);
  }

  private grantTokens(request: Request): Reply {
    const form = Object.fromEntries(request.form());
    demandFields(form, { client_id: CLIENT_ID, scope: SCOPE, redirect_uri: REDIRECT_URI });
    const player = this.redeem(form);
    demand(player, "invalid_grant");
    return json({
      token_type: "bearer",
      expires_in: 86_400,
      access_token: this.accessTokens.issue(player),
      refresh_token: this.refreshTokens.issue(player),
    });
  }

  private redeem(form: Record<string, string>): Player | undefined {
    if (form.grant_type === "refresh_token") return this.refreshTokens.spend(form.refresh_token);
    demand(form.grant_type === "authorization_code", "unsupported_grant_type");
    const verifier = form.code_verifier ?? "";
    demand(/^[\w.~-]{43,128}$/.test(verifier), "invalid_request");
    const code = this.codes.spend(form.code);
    return code?.challenge === createHash("sha256").update(verifier).digest("base64url") ? code.player : undefined;
  }
}
