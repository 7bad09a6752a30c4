/** Fabric's metadata service and repository. It supports the game from 1.14 on. */
import { hosts, json, refuse, text, type Router } from "..";
import { serveLibraries } from "../game/artifacts";
import { generation, type LoaderProfile } from "../game/profiles";
import { LOADER_MAIN_CLASS, loaderJar } from "../loaders/programs";

const MAVEN_HOST = "maven.fabricmc.net";

export class Fabric {
  static hosts = [hosts.fabric_metadata, MAVEN_HOST];
  /** Newest first. */
  readonly versions = ["0.16.14", "0.16.10", "0.16.9", "0.16.5", "0.15.11", "0.14.25"];

  constructor(routes: Router) {
    routes.get(hosts.fabric_metadata, "/v2/versions/loader/:game", (_request, { game }) =>
      json(this.versionsFor(game).map((version) => ({ loader: { version, stable: true } }))),
    );
    routes.get(
      hosts.fabric_metadata,
      "/v2/versions/loader/:game/:version/profile/json",
      (_request, { game, version }) => {
        if (!this.versionsFor(game).includes(version)) return text(`no loader version found for ${version}`, 400);
        const profile = fabricProfile(game, version);
        serveLibraries(routes, profile.libraries, (path) => (path.includes("fabric-loader") ? loaderJar() : undefined));
        return json(profile);
      },
    );
  }

  private versionsFor(game: string): string[] {
    return generation(game) >= 14 ? this.versions : refuse(json([], 400));
  }
}

function fabricProfile(game: string, version: string): LoaderProfile {
  const names = ["org.ow2.asm:asm:9.7.1", `net.fabricmc:intermediary:${game}`, `net.fabricmc:fabric-loader:${version}`];
  return {
    id: `fabric-loader-${version}-${game}`,
    inheritsFrom: game,
    mainClass: LOADER_MAIN_CLASS,
    arguments: { game: [], jvm: ["-DFabricMcEmu= net.minecraft.client.main.Main "] },
    libraries: names.map((name) => ({ name, url: `https://${MAVEN_HOST}/` })),
  };
}
