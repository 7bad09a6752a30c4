/** Gives the files that a profile describes a body, serves them, and writes their digests back into the profile. */
import { hosts } from "../hosts";
import { sha1, type Content } from "../make/bytes";
import { jar } from "../make/zip";
import type { Router } from "../router";
import { mavenPath, type Artifact, type Library } from "./profiles";

/** Chooses a library's bytes by its Maven path; `undefined` leaves it a tiny jar. */
export type Bodies = (path: string) => Content | undefined;

export function serveArtifact(routes: Router, artifact: Artifact, body: Content): void {
  Object.assign(artifact, { sha1: sha1(body), size: Buffer.byteLength(body) });
  routes.file(presentAddress(artifact.url), body);
}

/** With its digest beside it. */
export function serveFromMaven(routes: Router, url: string, body: Content): void {
  routes.file(url, body);
  routes.file(`${url}.sha1`, sha1(body));
}

/** Those without an address are left to the loader's installer. */
export function serveLibraries(routes: Router, libraries: Library[], bodies: Bodies = () => undefined): void {
  const bodyOf = (path: string) => bodies(path) ?? tinyJar(path);
  for (const library of libraries) {
    if (library.downloads) {
      for (const each of [library.downloads.artifact, ...Object.values(library.downloads.classifiers ?? {})]) {
        if (each?.url) serveArtifact(routes, each, bodyOf(each.path ?? ""));
      }
    } else {
      const path = mavenPath(library.name);
      serveFromMaven(routes, presentAddress(library.url ?? `https://${hosts.game_libraries}/`) + path, bodyOf(path));
      library.checksums &&= [sha1(bodyOf(path))];
    }
  }
}

/** Holds one file that is named after it, so that it also serves as an archive of native libraries. */
export function tinyJar(path: string): Buffer {
  return jar({ [path.replace(/.*\/(.*)\.\w+$/, "$1.so")]: path });
}

/** Forge's former repository no longer answers. */
function presentAddress(url: string): string {
  return url.replace(`${hosts.forge_files}/maven/`, `${hosts.forge_maven}/`);
}
