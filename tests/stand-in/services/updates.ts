/**
 * The maker's update service: one release manifest a channel, and the packages. The development channel and its
 * packages answer only a credential that the backend granted to a player who still has development access. Releases
 * are signed with the project's own script, as a distributor would sign them.
 */
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { buildFolder, repository } from "../../rig/paths";
import { bytes, hosts, json, refuse, status, type Request, type Router, type StandIn } from "..";
import { Backend } from "./accounts";
import { bearer } from "./accounts/tokens";

export type UpdateChannel = "stable" | "preview" | "development";

/** The key that the test programs trust. */
const TEST_UPDATE_KEY = join(buildFolder, "test-update-key/update.key");

export interface Release {
  body: Uint8Array;
  /** What the manifest says. */
  version: string;
  channel?: UpdateChannel;
  /** Where the package is served; "/releases/{version}/velmor" by default. */
  path?: string;
  /** What the signature says, when it is not `version`. */
  signedVersion?: string;
  /** A minisign secret key; the test key by default. */
  key?: string;
  notes?: string;
}

export class Updates {
  static hosts = [hosts.updates];
  /** What each channel offers. A channel without a manifest answers 204, as the service does when nothing is out. */
  readonly manifests = new Map<UpdateChannel, object>();
  private readonly packages = new Map<string, Uint8Array>();
  private readonly backend: Backend;
  private readonly folder: string;

  constructor(routes: Router, standIn: StandIn) {
    this.backend = standIn.service(Backend);
    this.folder = join(standIn.folder, "releases");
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

  /** Signs a release, serves it and offers it on its channel. Gives the package's address. */
  release({ body, version, channel = "preview", path, signedVersion, key = TEST_UPDATE_KEY, notes }: Release): string {
    mkdirSync(this.folder, { recursive: true });
    const folder = mkdtempSync(join(this.folder, `${channel}-`));
    const file = join(folder, "velmor");
    writeFileSync(file, body);
    const url = this.publish(path ?? `/releases/${version}/velmor`, body);
    const options = { key, version: signedVersion ?? version, channel, url, ...(notes ? { notes } : {}) };
    const args = Object.entries(options).flatMap(([name, value]) => [`--${name}`, value]);
    execFileSync(join(repository, "scripts/sign-release"), [...args, file, folder]);
    const manifest = JSON.parse(readFileSync(join(folder, "latest.json"), "utf8")) as object;
    this.manifests.set(channel, { ...manifest, version });
    return url;
  }

  /** The signature file of what a channel offers, as the manifest carries it: Base64. */
  signatureOf(channel: UpdateChannel): string {
    const manifest = this.manifests.get(channel) as { platforms?: Record<string, { signature: string }> } | undefined;
    return manifest?.platforms?.["linux-x86_64"]?.signature ?? "";
  }

  private demandDeveloper(request: Request): void {
    const player = this.backend.developmentTokens.find(bearer(request));
    if (!player || !this.backend.developers.has(player)) refuse(status(401));
  }
}
