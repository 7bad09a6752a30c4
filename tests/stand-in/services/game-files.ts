/** The game's own file servers. Every version that they list can be installed, and is the stand-in game. */
import { hosts, json, seededBytes, sha1, type Content, type Router } from "..";
import { gameJar } from "../game";
import { serveArtifact, serveLibraries, type Bodies } from "../game/artifacts";
import { GAME_DATA_HOST, inventProfile, type Profile } from "../game/profiles";

/** Newest first. */
const VERSIONS = "25w02a 1.21.4 1.21.1 1.21 1.20.4 1.20.1 1.19.4 1.19.2 1.18.2 1.16.5 1.12.2 1.8.9 1.7.10".split(" ");

const ASSETS = Object.fromEntries(
  ["icons/icon_32x32.png", "minecraft/lang/de_de.json", "minecraft/sounds/ambient/cave1.ogg"].map((name) => [
    name,
    seededBytes(name, 2000),
  ]),
);

interface Publication {
  /** By name. */
  assets?: Record<string, Content>;
  /** Further keys of the asset index, such as `virtual`. */
  index?: object;
  client?: Content;
  libraries?: Bodies;
}

export class GameFiles {
  static hosts = [hosts.game_metadata, hosts.game_libraries, hosts.game_assets, GAME_DATA_HOST];
  private versions: { id: string; type: string; url: string; sha1: string }[] = [];

  constructor(private readonly routes: Router) {
    for (const id of VERSIONS.toReversed()) this.publish(inventProfile(id));
    const latest = (type: string) => this.versions.find((version) => version.type === type)?.id;
    routes.get(hosts.game_metadata, "/mc/game/version_manifest_v2.json", () =>
      json({ latest: { release: latest("release"), snapshot: latest("snapshot") }, versions: this.versions }),
    );
  }

  /** Lists an invented or a recorded profile as the newest version, and serves every file that it names. */
  publish(profile: Profile, { assets = ASSETS, index, client, libraries }: Publication = {}): void {
    const objects = Object.fromEntries(Object.entries(assets).map(([name, body]) => [name, this.serveAsset(body)]));
    serveArtifact(this.routes, profile.assetIndex, JSON.stringify({ ...index, objects }));
    serveArtifact(this.routes, profile.downloads.client, client ?? gameJar(profile.id));
    if (profile.logging) serveArtifact(this.routes, profile.logging.client.file, '<Configuration status="WARN"/>');
    serveLibraries(this.routes, profile.libraries, libraries);

    const { id, type } = profile;
    const document = JSON.stringify(profile);
    const url = this.routes.file(`https://${hosts.game_metadata}/v1/packages/${sha1(document)}/${id}.json`, document);
    this.versions = [{ id, type, url, sha1: sha1(document) }, ...this.versions.filter((other) => other.id !== id)];
  }

  private serveAsset(body: Content) {
    const hash = sha1(body);
    this.routes.file(`https://${hosts.game_assets}/${hash.slice(0, 2)}/${hash}`, body);
    return { hash, size: Buffer.byteLength(body) };
  }
}
