/** Projects and releases as the Modrinth API writes them. */
import { hosts } from "../hosts";
import { categoriesOf } from "./categories";
import { changelog, description } from "./descriptions";
import { modrinthId, type Project } from "./project";
import type { Release } from "./release";

const CDN = `https://${hosts.modrinth_cdn}`;

const distinct = (texts: string[]) => [...new Set(texts)];
export const gamesOf = ({ releases }: Project) => distinct(releases.flatMap(({ games }) => games));
export const loadersOf = ({ releases }: Project) => distinct(releases.flatMap(({ loaders }) => loaders));

const pictureUrl = (project: Project, index: number) => `${CDN}/data/${project.modrinth.id}/images/${index}.png`;
const followers = ({ downloads }: Project) => Math.round(downloads / 1700);

function common(project: Project) {
  return {
    slug: project.slug,
    // Modrinth files data packs under mods, and tells them apart by their loader.
    project_type: project.type === "datapack" ? "mod" : project.type,
    title: project.title,
    description: project.summary,
    downloads: project.downloads,
    icon_url: project.hasIcon ? `${CDN}/data/${project.modrinth.id}/icon.png` : null,
    client_side: project.type === "datapack" ? "optional" : "required",
    server_side: project.type === "resourcepack" || project.type === "shader" ? "unsupported" : "optional",
  };
}

export function hitDocument(project: Project) {
  const categories = [...project.categories, ...loadersOf(project)];
  return {
    project_id: project.modrinth.id,
    ...common(project),
    author: project.owner,
    categories,
    display_categories: categories,
    versions: gamesOf(project),
    follows: followers(project),
    date_created: project.created,
    date_modified: project.updated,
    license: "MIT",
  };
}

export function projectDocument(project: Project) {
  const { repository, owner } = project;
  return {
    id: project.modrinth.id,
    ...common(project),
    body: description(project, (index) => pictureUrl(project, index)),
    published: project.created,
    updated: project.updated,
    followers: followers(project),
    categories: project.categories,
    game_versions: gamesOf(project),
    loaders: loadersOf(project),
    license: { id: "MIT", name: "MIT License", url: null },
    source_url: repository,
    issues_url: `${repository}/issues`,
    wiki_url: project.type === "mod" ? `${repository}/wiki` : null,
    discord_url: `https://chat.example/${project.slug}`,
    donation_urls: [{ id: "other", platform: "Other", url: `https://tips.example/${owner}` }],
    gallery: project.gallery.map((title, index) => ({
      url: pictureUrl(project, index),
      featured: index === 0,
      title,
      description: index % 2 === 0 ? `Taken with ${project.title} at its default settings.` : null,
      ordering: index,
    })),
  };
}

export function memberDocuments({ authors }: Project) {
  return authors.map((username, ordering) => ({
    role: ordering === 0 ? "Owner" : "Contributor",
    user: { id: modrinthId(username), username, avatar_url: `${CDN}/user/${username}/avatar.png` },
    accepted: true,
    ordering,
  }));
}

export function versionDocument(release: Release, withChangelog = true) {
  const { id, projectId, fileName, url, bytes, sha1, sha512 } = release.modrinth;
  return {
    id,
    project_id: projectId,
    name: release.name,
    version_number: release.version,
    changelog: withChangelog ? changelog(release) : null,
    game_versions: release.games,
    loaders: release.loaders,
    version_type: release.channel,
    status: "listed",
    date_published: release.published,
    downloads: release.downloads,
    files: [{ hashes: { sha1, sha512 }, url, filename: fileName, primary: true, size: bytes.length, file_type: null }],
    dependencies: release.dependencies.map(({ relation, project, pinned }) => ({
      version_id: pinned?.modrinth.id ?? null,
      project_id: project.modrinth.id,
      file_name: null,
      dependency_type: relation,
    })),
    ...release.options.modrinthFields,
  };
}

export function categoryDocuments() {
  const icon =
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2"><path d="M12 3l9 9-9 9-9-9z"/></svg>';
  return (["mod", "modpack", "resourcepack", "shader"] as const).flatMap((type) =>
    categoriesOf(type).map(({ name, header }) => ({
      icon: header === "resolutions" ? "" : icon,
      name,
      project_type: type,
      header,
    })),
  );
}
