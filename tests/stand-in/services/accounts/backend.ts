/** The maker's backend: sessions, presence, friends and development access. */
import { hosts, json, status, type Reply, type Request, type Router, type StandIn } from "../..";
import { FriendList, type Action, type Playing } from "./friend-list";
import { GameServices } from "./game-services";
import { Players, type Player } from "./players";
import { bearer, demand, jsonBody, Tokens } from "./tokens";

export class Backend {
  static hosts = [hosts.backend];
  online = 1284;
  readonly sessions = new Tokens<Player>();
  /** What each player with a session last reported. */
  readonly presence = new Map<Player, Playing | null>();
  /** Who has development access, and the tokens that they were granted. */
  readonly developers = new Set<Player>();
  readonly developmentTokens = new Tokens<Player>();

  private readonly lists = new Map<Player, FriendList>();
  private readonly players: Players;
  private readonly game: GameServices;

  constructor(routes: Router, standIn: StandIn) {
    this.players = standIn.service(Players);
    this.game = standIn.service(GameServices);
    routes.get(hosts.backend, "/api/v1/online", () => json(this.online));
    routes.post(hosts.backend, "/api/v1/session", (request) => this.openSession(request));
    routes.on("DELETE", hosts.backend, "/api/v1/session", (request) => this.endSession(request));
    routes.post(hosts.backend, "/api/v1/presence", (request) => this.takePresence(request));
    routes.post(hosts.backend, "/api/v1/friends", (request) => {
      this.listOf(this.sessions.check(bearer(request))).apply(jsonBody<Action>(request));
      return status(204);
    });
    routes.post(hosts.backend, "/api/v1/development/access", (request) => this.grantDevelopmentAccess(request));
  }

  private openSession(request: Request): Reply {
    demand(request.header("content-length") === "0", "length required", 411);
    const player = this.game.caller(request);
    return json({ player: player.id, token: this.sessions.issue(player) });
  }

  private endSession(request: Request): Reply {
    this.presence.delete(this.sessions.check(bearer(request)));
    this.sessions.spend(bearer(request));
    return status(204);
  }

  private takePresence(request: Request): Reply {
    const player = this.sessions.check(bearer(request));
    const { playing } = jsonBody<{ playing?: Playing | null }>(request);
    demand(playing !== undefined, "no presence");
    this.presence.set(player, playing);
    return json({ ...this.listOf(player).snapshot(), online: this.online });
  }

  private grantDevelopmentAccess(request: Request): Reply {
    const player = this.game.caller(request);
    demand(this.developers.has(player), "no development access", 403);
    return json({ uuid: player.uuid, token: this.developmentTokens.issue(player), expires_in: 600 });
  }

  /** What the player's friends list holds now, as the launcher would be told. */
  friendsOf(player: Player): ReturnType<FriendList["snapshot"]> {
    return this.listOf(player).snapshot();
  }

  private listOf(player: Player): FriendList {
    const list = this.lists.get(player) ?? new FriendList(player, this.players);
    this.lists.set(player, list);
    return list;
  }
}
