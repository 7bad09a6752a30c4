/**
 * The maker's update service: one release manifest a channel, and the packages. The development channel and its
 * packages answer only a credential that the backend granted to a player who still has development access.
 */
import { bytes, hosts, json, refuse, status, type Request, type Router, type StandIn } from "..";
import { Backend } from "./accounts";
import { bearer } from "./accounts/tokens";

export type UpdateChannel = "stable" | "preview" | "development";

export class Updates {
  static hosts = [hosts.updates];
  /** What each channel offers. A channel without a manifest answers 204, as the service does when nothing is out. */
  readonly manifests = new Map<UpdateChannel, object>();
  private readonly packages = new Map<string, Uint8Array>();
  private readonly backend: Backend;

  constructor(routes: Router, standIn: StandIn) {
    this.backend = standIn.service(Backend);
    routes.get(hosts.updates, "/channels/:channel/latest.json", (request, { channel }) => {
      if (channel === "development") this.demandDeveloper(request);
      const manifest = this.manifests.get(channel as UpdateChannel);
      return manifest ? json(manifest) : status(204);
    });
    routes.get(hosts.updates, "/*", (request) => {
      if (request.path.startsWith("/development/")) this.demandDeveloper(request);
      const body = this.packages.get(request.path);
      return body && bytes(body);
    });
  }

  /** Serves a package at `path` and gives its address. */
  publish(path: string, body: Uint8Array): string {
    this.packages.set(path, body);
    return `https://${hosts.updates}${path}`;
  }

  private demandDeveloper(request: Request): void {
    const player = this.backend.developmentTokens.find(bearer(request));
    if (!player || !this.backend.developers.has(player)) refuse(status(401));
  }
}
