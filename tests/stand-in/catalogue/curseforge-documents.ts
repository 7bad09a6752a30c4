/** Projects and releases as the CurseForge API writes them. */
import { hosts } from "../hosts";
import { md5 } from "../make/bytes";
import { categoriesOf } from "./categories";
import { description, toHtml } from "./descriptions";
import { titleCase, type Project, type ProjectType } from "./project";
import type { Release } from "./release";

export const MINECRAFT = 432;

export const CLASSES: Record<ProjectType, { id: number; path: string }> = {
  mod: { id: 6, path: "mc-mods" },
  resourcepack: { id: 12, path: "texture-packs" },
  shader: { id: 6552, path: "shaders" },
  datapack: { id: 6945, path: "data-packs" },
  modpack: { id: 4471, path: "modpacks" },
};

export const LOADERS: Record<string, { id: number; tag: string }> = {
  forge: { id: 1, tag: "Forge" },
  fabric: { id: 4, tag: "Fabric" },
  neoforge: { id: 6, tag: "NeoForge" },
};

const RELEASE_TYPES = { release: 1, beta: 2, alpha: 3 };
const RELATION_TYPES = { optional: 2, required: 3, incompatible: 5 };
const MEDIA = `https://${hosts.curseforge_media}`;
const WEBSITE = `https://${hosts.curseforge_website}`;

const pictureUrl = (project: Project, index: number) =>
  `${MEDIA}/attachments/${project.curseforge.number}/${index}.png`;

export function categoryDocuments(type: ProjectType) {
  const classId = CLASSES[type].id;
  return categoriesOf(type).map(({ name }, index) => ({
    id: classId * 100 + index,
    gameId: MINECRAFT,
    name: titleCase(name.replace(/-$/, "")),
    slug: name,
    classId,
    parentCategoryId: classId,
  }));
}

export function projectCategories({ type, categories }: Project) {
  return categoryDocuments(type).filter(({ slug }) => categories.includes(slug));
}

export function modDocument(project: Project) {
  const { type, slug, repository } = project;
  const id = project.curseforge.number;
  return {
    id,
    gameId: MINECRAFT,
    classId: CLASSES[type].id,
    name: project.title,
    slug,
    summary: project.summary,
    status: 4,
    links: {
      websiteUrl: `${WEBSITE}/minecraft/${CLASSES[type].path}/${slug}`,
      wikiUrl: "",
      issuesUrl: `${repository}/issues`,
      sourceUrl: repository,
    },
    downloadCount: project.downloads,
    categories: projectCategories(project),
    authors: project.authors.map((name) => ({
      name,
      url: `${WEBSITE}/members/${name}`,
      avatarUrl: `${MEDIA}/members/${name}.png`,
    })),
    logo: project.hasIcon ? { modId: id, url: `${MEDIA}/avatars/${id}/logo.png` } : null,
    screenshots: project.gallery.map((title, index) => ({
      modId: id,
      title,
      description: "",
      url: pictureUrl(project, index),
    })),
    latestFiles: project.releases.slice(-2).map(fileDocument),
    dateCreated: project.created,
    dateReleased: project.updated,
    dateModified: project.updated,
  };
}

export function descriptionDocument(project: Project): string {
  return toHtml(description(project, (index) => pictureUrl(project, index)));
}

export function fileDocument(release: Release) {
  const { fileName, url, bytes, sha1 } = release.curseforge;
  return {
    id: release.number,
    gameId: MINECRAFT,
    modId: release.project.curseforge.number,
    isAvailable: true,
    displayName: release.name,
    fileName,
    releaseType: RELEASE_TYPES[release.channel],
    fileStatus: 4,
    hashes: [
      { value: sha1, algo: 1 },
      { value: md5(bytes), algo: 2 },
    ],
    fileDate: release.published,
    fileLength: bytes.length,
    downloadCount: release.downloads,
    downloadUrl: release.options.manualDownload ? null : url,
    gameVersions: [...release.games, ...release.loaders.flatMap((loader) => LOADERS[loader]?.tag ?? [])],
    dependencies: release.dependencies.map(({ relation, project }) => ({
      modId: project.curseforge.number,
      relationType: RELATION_TYPES[relation],
    })),
    isServerPack: false,
    ...release.options.curseforgeFields,
  };
}
