/** The game's own services: login, ownership, the profile with its skin and capes, and looking players up. */
import { hosts, json, status, type Reply, type Request, type Router, type StandIn } from "../..";
import { Players, type Player } from "./players";
import { bearer, demand, demandFields, jsonBody, Tokens } from "./tokens";
import { Xbox } from "./xbox";

const PROFILE = "/minecraft/profile";

export class GameServices {
  static hosts = [hosts.game_services, hosts.game_sessions];
  /** Of the access tokens from now on. With 0, the launcher must refresh the sign-in for every use. */
  tokenLifetimeSeconds = 86_400;
  readonly accessTokens = new Tokens<Player>("signed web token");
  private readonly players: Players;
  private readonly xbox: Xbox;

  constructor(routes: Router, standIn: StandIn) {
    this.players = standIn.service(Players);
    this.xbox = standIn.service(Xbox);
    const api = hosts.game_services;

    routes.post(api, "/launcher/login", (request) => this.logIn(request));
    routes.get(api, "/entitlements/mcstore", (request) => {
      const names = this.caller(request).lacks === "the game" ? [] : ["product_minecraft", "game_minecraft"];
      return json({ items: names.map((name) => ({ name })) });
    });
    routes.get(api, PROFILE, (request) => profileOf(this.caller(request)));
    routes.post(api, `${PROFILE}/skins`, (request) => this.changeSkin(request));
    routes.on("PUT", api, `${PROFILE}/capes/active`, (request) =>
      this.showCape(request, jsonBody<{ capeId: string }>(request).capeId),
    );
    routes.on("DELETE", api, `${PROFILE}/capes/active`, (request) => this.showCape(request, undefined));

    routes.get(api, "/minecraft/profile/lookup/name/:name", (_request, { name }) => {
      const player = this.players.find(name);
      return player ? json({ id: player.uuid, name: player.name }) : json({ error: "NOT_FOUND" }, 404);
    });
    routes.get(hosts.game_sessions, "/session/minecraft/profile/:id", (_request, { id }) => {
      const player = this.players.all.find(({ uuid }) => uuid === id);
      return player ? publicProfileOf(player) : status(204);
    });
  }

  /** The player whose access token the request carries. */
  caller(request: Request): Player {
    return this.accessTokens.check(bearer(request));
  }

  private logIn(request: Request): Reply {
    const body = jsonBody<{ xtoken: string }>(request);
    demandFields(body, { platform: "PC_LAUNCHER" });
    const [, userHash, token] = /^XBL3\.0 x=(\w+);([\w.-]+)$/.exec(body.xtoken) ?? [];
    const player = this.xbox.gameTokens.check(token);
    demand(userHash === player.uuid, "wrong user hash", 401);
    player.accessToken = this.accessTokens.issue(player);
    return json({ access_token: player.accessToken, token_type: "Bearer", expires_in: this.tokenLifetimeSeconds });
  }

  private async changeSkin(request: Request): Promise<Reply> {
    const player = this.caller(request);
    const isUpload = request.header("content-type")?.startsWith("multipart/form-data");
    const { url, variant } = isUpload
      ? await this.upload(request)
      : jsonBody<{ url: string; variant: string }>(request);
    demand(variant === "classic" || variant === "slim", "wrong variant");
    player.skin = { url: url.replace("https:", "http:"), model: variant };
    return profileOf(player);
  }

  private async upload(request: Request) {
    const headers = { "content-type": request.header("content-type") ?? "" };
    const form = await new Response(new Uint8Array(request.body), { headers }).formData();
    const file = form.get("file");
    demand(file instanceof Blob && file.type === "image/png", "no PNG file");
    return { url: this.players.publish(new Uint8Array(await file.arrayBuffer())), variant: form.get("variant") };
  }

  private showCape(request: Request, capeId: string | undefined): Reply {
    const player = this.caller(request);
    demand(request.method === "DELETE" || player.capes.some(({ id }) => id === capeId), "profile does not own cape");
    player.activeCape = capeId;
    return profileOf(player);
  }
}

function profileOf({ uuid, name, skin, capes, activeCape, lacks }: Player): Reply {
  if (lacks === "game profile") return json({ error: "NOT_FOUND" }, 404);
  return json({
    id: uuid,
    name,
    skins: skin ? [{ state: "ACTIVE", url: skin.url, variant: skin.model.toUpperCase() }] : [],
    capes: capes.map((cape) => ({ ...cape, state: cape.id === activeCape ? "ACTIVE" : "INACTIVE" })),
  });
}

function publicProfileOf({ uuid, name, skin }: Player): Reply {
  const metadata = skin?.model === "slim" ? { model: "slim" } : undefined;
  const document = { profileId: uuid, profileName: name, textures: { SKIN: skin && { url: skin.url, metadata } } };
  const value = Buffer.from(JSON.stringify(document)).toString("base64");
  return json({ id: uuid, name, properties: [{ name: "textures", value }] });
}
