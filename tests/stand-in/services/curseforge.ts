/** CurseForge's API, website and download hosts. What they offer is in the `Catalogue`. */
import { bytes, hosts, image, json, redirect, refuse, status, type Request, type Router, type StandIn } from "..";
import { Catalogue, type Project, type ProjectType, type Release } from "../catalogue";
import { avatar, galleryPicture, projectIcon } from "../catalogue/art";
import * as documents from "../catalogue/curseforge-documents";
import { changelog, toHtml } from "../catalogue/descriptions";
import { searchProjects, type Order } from "../catalogue/project";
import { CURSEFORGE_KEY } from "../hosts";

const SORT_FIELDS: Record<string, Order> = { 2: "relevance", 3: "updated", 6: "downloads", 11: "newest" };

function requireKey(request: Request): void {
  if (request.header("x-api-key") !== CURSEFORGE_KEY) refuse(status(403));
}

function requestedType({ query }: Request): ProjectType {
  const types = Object.keys(documents.CLASSES) as ProjectType[];
  const type = types.find((candidate) => documents.CLASSES[candidate].id === Number(query.get("classId")));
  return Number(query.get("gameId")) === documents.MINECRAFT && type ? type : refuse(status(400));
}

function page<Item>(items: Item[], { query }: Request, write: (item: Item) => unknown) {
  const [index, pageSize] = [Number(query.get("index") ?? 0), Number(query.get("pageSize") ?? 50)];
  if (pageSize > 50 || index + pageSize > 10_000) refuse(status(400));
  const data = items.slice(index, index + pageSize).map(write);
  return json({ data, pagination: { index, pageSize, resultCount: data.length, totalCount: items.length } });
}

/** An empty list of loaders passes every release. */
function fits({ games, loaders }: Release, game: string | null, loaderTypes: number[]): boolean {
  const isWanted = (loader: string) => loaderTypes.includes(documents.LOADERS[loader]?.id ?? 0);
  return (game === null || games.includes(game)) && (loaderTypes.length === 0 || loaders.some(isWanted));
}

export class CurseForge {
  static hosts = [
    hosts.curseforge_api,
    hosts.curseforge_website,
    hosts.curseforge_edge,
    hosts.curseforge_media,
    hosts.curseforge_media_files,
  ];
  private readonly catalogue: Catalogue;

  constructor(routes: Router, standIn: StandIn) {
    this.catalogue = standIn.service(Catalogue);
    this.serveApi(routes);
    this.serveFiles(routes);
    routes.get(hosts.curseforge_website, "/api/v1/mods/:id/files", (request, { id }) =>
      json({ data: this.fileStats(this.project(id), request) }),
    );
  }

  private serveApi(routes: Router): void {
    const api = hosts.curseforge_api;
    for (const method of ["GET", "POST"]) routes.on(method, api, "/*", (request) => void requireKey(request));

    routes.get(api, "/v1/categories", (request) => json({ data: documents.categoryDocuments(requestedType(request)) }));
    routes.get(api, "/v1/mods/search", (request) => page(this.search(request), request, documents.modDocument));
    routes.get(api, "/v1/mods/:id", (_, { id }) => json({ data: documents.modDocument(this.project(id)) }));
    routes.get(api, "/v1/mods/:id/description", (_, { id }) =>
      json({ data: documents.descriptionDocument(this.project(id)) }),
    );
    routes.get(api, "/v1/mods/:id/files", (request, { id }) => {
      const loaderTypes = request.query.getAll("modLoaderType").map(Number);
      const releases = this.project(id).releases.filter((release) =>
        fits(release, request.query.get("gameVersion"), loaderTypes),
      );
      return page(releases.reverse(), request, documents.fileDocument);
    });
    routes.get(api, "/v1/mods/:id/files/:file/changelog", (_, { id, file }) => {
      const release = this.project(id).releases.find(({ number }) => number === Number(file));
      return json({ data: toHtml(changelog(release ?? refuse(status(404)))) });
    });
    routes.post(api, "/v1/mods", (request) => {
      const { modIds } = request.json<{ modIds: number[] }>();
      const found = this.catalogue
        .projectsOf("curseforge")
        .filter(({ curseforge }) => modIds.includes(curseforge.number));
      return json({ data: found.map(documents.modDocument) });
    });
    routes.post(api, "/v1/mods/files", (request) => {
      const { fileIds } = request.json<{ fileIds: number[] }>();
      const found = this.catalogue.releasesOf("curseforge").filter(({ number }) => fileIds.includes(number));
      return json({ data: found.map(documents.fileDocument) });
    });
  }

  private serveFiles(routes: Router): void {
    const { curseforge_edge: edge, curseforge_media: media, curseforge_media_files: mediaFiles } = hosts;
    routes.get(edge, "/files/*", (request) => {
      requireKey(request);
      return redirect(`https://${mediaFiles}${request.target}`);
    });
    routes.get(mediaFiles, "/files/:thousands/:units/*", (_, { thousands, units }) => {
      const wanted = Number(thousands) * 1000 + Number(units);
      const release = this.catalogue.releasesOf("curseforge").find(({ number }) => number === wanted);
      return release && bytes(release.curseforge.bytes);
    });
    routes.get(media, "/avatars/:id/logo.png", (_, { id }) => image(projectIcon(this.project(id))));
    routes.get(media, "/attachments/:id/:index.png", (_, { id, index }) =>
      image(galleryPicture(this.project(id), Number(index))),
    );
    routes.get(media, "/members/:name.png", (_, { name }) => image(avatar(name)));
  }

  private project(id: string): Project {
    const found = this.catalogue.projectsOf("curseforge").find(({ curseforge }) => curseforge.number === Number(id));
    return found ?? refuse(status(404));
  }

  private search(request: Request): Project[] {
    const { query } = request;
    const type = requestedType(request);
    const numbers = (name: string) => JSON.parse(query.get(name) ?? "[]") as number[];
    const hasCategory = (project: Project, wanted: number) =>
      documents.projectCategories(project).some(({ id }) => id === wanted);
    const filtered = this.catalogue
      .projectsOf("curseforge")
      .filter((project) => project.type === type && numbers("categoryIds").every((id) => hasCategory(project, id)))
      .filter(({ releases }) =>
        releases.some((release) => fits(release, query.get("gameVersion"), numbers("modLoaderTypes"))),
      );
    return searchProjects(
      filtered,
      query.get("searchFilter") ?? "",
      SORT_FIELDS[query.get("sortField") ?? 2] ?? refuse(status(400)),
    );
  }

  private fileStats({ releases, curseforge }: Project, { query }: Request) {
    const size = Number(query.get("pageSize"));
    const first = Number(query.get("pageIndex")) * size;
    return releases
      .toReversed()
      .slice(first, first + size)
      .map(({ number, downloads, published }) => ({
        id: number,
        projectId: curseforge.number,
        totalDownloads: downloads,
        dateCreated: published,
      }));
  }
}
