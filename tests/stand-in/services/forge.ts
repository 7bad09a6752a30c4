/** The repositories of Forge and NeoForge. Each listed version has an installer, in the form usual for its time. */
import { bytes, hosts, json, sha1, text, type Router } from "..";
import { makeInstaller, type InstallerForm } from "../loaders/installers";

type Builds = [version: string, game: string, form: InstallerForm][];

/** Out of order, as the real lists are. */
const FORGE: Builds = [
  ["1.20.1-47.3.0", "1.20.1", "client"],
  ["1.20.1-47.4.0", "1.20.1", "client"],
  ["1.20.1-47.2.0", "1.20.1", "window-only"],
  ["1.21.1-52.1.0", "1.21.1", "client"],
  ["1.19.2-43.4.0", "1.19.2", "window-only"],
  ["1.16.5-36.2.34", "1.16.5", "window-only"],
  ["1.12.2-14.23.5.2860", "1.12.2", "embedded"],
  ["1.8.9-11.15.1.2318-1.8.9", "1.8.9", "universal"],
  ["1.7.10-10.13.4.1614-1.7.10", "1.7.10", "universal"],
];
const PROMOTIONS = { "1.20.1-latest": "47.4.0", "1.20.1-recommended": "47.3.0", "1.21.1-recommended": "52.1.0" };

const NEOFORGE: Builds = [
  ["20.4.237", "1.20.4", "client"],
  ["21.1.77", "1.21.1", "client"],
  ["21.1.172", "1.21.1", "client"],
  ["21.4.10-beta", "1.21.4", "client"],
];

export class Forge {
  static hosts = [hosts.forge_maven, hosts.forge_files];

  constructor(routes: Router) {
    serveBuilds(routes, hosts.forge_maven, "", "net.minecraftforge:forge", FORGE);
    routes.get(hosts.forge_files, "/net/minecraftforge/forge/promotions_slim.json", () => json({ promos: PROMOTIONS }));
  }
}

export class NeoForge {
  static hosts = [hosts.neoforge_maven];

  constructor(routes: Router) {
    serveBuilds(routes, hosts.neoforge_maven, "/releases", "net.neoforged:neoforge", NEOFORGE);
    serveBuilds(routes, hosts.neoforge_maven, "/releases", "net.neoforged:forge", [
      ["1.20.1-47.1.106", "1.20.1", "client"],
    ]);
  }
}

function serveBuilds(routes: Router, host: string, root: string, project: string, builds: Builds): void {
  const folder = `${root}/${project.replace(/[.:]/g, "/")}`;
  const listed = builds.map(([version]) => `<version>${version}</version>`).join("");
  routes.file(
    `https://${host}${folder}/maven-metadata.xml`,
    `<metadata><versioning><versions>${listed}</versions></versioning></metadata>`,
  );

  for (const [version, game, form] of builds) {
    const path = `${folder}/${version}/${project.split(":")[1]}-${version}-installer.jar`;
    const build = { name: `${project}:${version}`, game, repository: `https://${host}${root}/` };
    routes.get(host, path, () => bytes(makeInstaller(routes, form, build)));
    routes.get(host, `${path}.sha1`, () => text(sha1(makeInstaller(routes, form, build))));
  }
}
