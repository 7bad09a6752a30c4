/** Modrinth's API and CDN. What they offer is in the `Catalogue`. */
import { bytes, hosts, image, json, refuse, status, type Request, type Router, type StandIn } from "..";
import { Catalogue, type Project, type Release } from "../catalogue";
import { avatar, galleryPicture, projectIcon } from "../catalogue/art";
import * as documents from "../catalogue/modrinth-documents";
import { searchProjects, type Order } from "../catalogue/project";

const ORDERS: Record<string, Order> = {
  relevance: "relevance",
  downloads: "downloads",
  follows: "downloads",
  newest: "newest",
  updated: "updated",
};

const invalid = (description: string) => refuse(json({ error: "invalid_input", description }, 400));

/** A list in a query is JSON text. */
function listParameter<Item>(request: Request, name: string): Item[] | undefined {
  const text = request.query.get(name);
  try {
    return text === null ? undefined : [...(JSON.parse(text) as Item[])];
  } catch {
    return invalid(`${name} is not a JSON array`);
  }
}

function hasFacet(project: Project, facet: string): boolean {
  const [name, value = ""] = facet.split(":");
  if (name === "project_type") return project.type === value;
  if (name === "versions") return documents.gamesOf(project).includes(value);
  if (name === "categories") return [...project.categories, ...documents.loadersOf(project)].includes(value);
  return invalid(`unknown facet ${facet}`);
}

export class Modrinth {
  static hosts = [hosts.modrinth_api, hosts.modrinth_cdn];
  private readonly catalogue: Catalogue;

  constructor(routes: Router, standIn: StandIn) {
    this.catalogue = standIn.service(Catalogue);
    const { modrinth_api: api, modrinth_cdn: cdn } = hosts;

    routes.get(api, "/v2/search", (request) => json(this.search(request)));
    routes.get(api, "/v2/tag/category", () => json(documents.categoryDocuments()));
    routes.get(api, "/v2/projects", (request) => {
      const ids = listParameter<string>(request, "ids") ?? invalid("ids is missing");
      return json(ids.flatMap((id) => this.findProject(id) ?? []).map(documents.projectDocument));
    });
    routes.get(api, "/v2/project/:id", (_, { id }) => json(documents.projectDocument(this.project(id))));
    routes.get(api, "/v2/project/:id/members", (_, { id }) => json(documents.memberDocuments(this.project(id))));
    routes.get(api, "/v2/project/:id/version", (request, { id }) => json(this.versions(this.project(id), request)));
    routes.get(api, "/v2/version/:id", (_, { id }) => json(documents.versionDocument(this.release(id))));
    routes.get(api, "/v2/version_file/:digest", (request, { digest }) =>
      json(this.identify([digest], request.query.get("algorithm"))[digest] ?? refuse(status(404))),
    );
    routes.post(api, "/v2/version_files", (request) => {
      if (request.header("content-type") !== "application/json") invalid("the body is not JSON");
      const { hashes, algorithm } = request.json<{ hashes: string[]; algorithm: string }>();
      return json(this.identify(hashes, algorithm));
    });

    routes.get(cdn, "/data/:project/versions/:id/*", (_, { id }) => bytes(this.release(id).modrinth.bytes));
    routes.get(cdn, "/data/:id/icon.png", (_, { id }) => image(projectIcon(this.project(id))));
    routes.get(cdn, "/data/:id/images/:index.png", (_, { id, index }) =>
      image(galleryPicture(this.project(id), Number(index))),
    );
    routes.get(cdn, "/user/:name/avatar.png", (_, { name }) => image(avatar(name)));
  }

  private findProject(id: string): Project | undefined {
    return this.catalogue.projectsOf("modrinth").find(({ modrinth, slug }) => modrinth.id === id || slug === id);
  }

  private project(id: string): Project {
    return this.findProject(id) ?? refuse(status(404));
  }

  private release(id: string): Release {
    return this.catalogue.releasesOf("modrinth").find(({ modrinth }) => modrinth.id === id) ?? refuse(status(404));
  }

  private search(request: Request) {
    const { query } = request;
    const groups = listParameter<string[]>(request, "facets") ?? [];
    const order = ORDERS[query.get("index") ?? "relevance"] ?? invalid("unknown index");
    const [offset, limit] = [Number(query.get("offset") ?? 0), Math.min(Number(query.get("limit") ?? 10), 100)];
    const filtered = this.catalogue
      .projectsOf("modrinth")
      .filter((project) => groups.every((group) => group.some((facet) => hasFacet(project, facet))));
    const found = searchProjects(filtered, query.get("query") ?? "", order);
    return {
      hits: found.slice(offset, offset + limit).map(documents.hitDocument),
      offset,
      limit,
      total_hits: found.length,
    };
  }

  private versions({ releases }: Project, request: Request) {
    const passes = (name: string, offered: string[]) =>
      listParameter<string>(request, name)?.some((wanted) => offered.includes(wanted)) ?? true;
    return releases
      .filter(({ games, loaders }) => passes("game_versions", games) && passes("loaders", loaders))
      .map((release) => documents.versionDocument(release, request.query.get("include_changelog") !== "false"))
      .reverse();
  }

  private identify(digests: string[], named: string | null) {
    const algorithm = named === "sha512" ? named : "sha1";
    const releases = this.catalogue.releasesOf("modrinth");
    const known = digests.flatMap((digest) => {
      const release = releases.find(({ modrinth }) => modrinth.hasDigest(algorithm, digest));
      return release ? [[digest, documents.versionDocument(release)] as const] : [];
    });
    return Object.fromEntries(known);
  }
}
