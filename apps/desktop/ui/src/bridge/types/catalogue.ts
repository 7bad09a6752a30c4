/** The Modrinth and CurseForge catalogues. Both answer in the same shapes; CurseForge ids begin with "cf:". */
import type { Command } from "./command";
import type { ContentKind } from "./instances";

export type ProjectType = ContentKind | "modpack";
export type SearchSort = "relevance" | "downloads" | "follows" | "newest" | "updated";

interface SearchOptions {
  game?: string | null;
  loaders?: string[];
  categories?: string[];
  index?: SearchSort | null;
  limit?: number | null;
}

export interface Project {
  project_id: string;
  slug: string;
  source_url?: string;
  project_links?: string[];
  latest_hashes?: string[];
  title: string;
  description: string;
  author: string;
  downloads: number;
  icon_url: string | null;
  categories: string[];
  display_categories: string[];
  follows: number;
  date_modified: string;
  date_created: string;
  client_side: string;
  server_side: string;
}

export interface Search {
  hits: Project[];
  total_hits: number;
  offset: number;
}

export interface Category {
  title?: string;
  /** What the catalogue wants in `SearchOptions.categories`. */
  name: string;
  project_type: string;
  header: string;
  icon: string;
}

export interface Artifact {
  filename: string;
  url: string;
  hashes: Partial<Record<"sha1" | "sha512", string>>;
  size: number;
  primary: boolean;
}

export interface Dependency {
  project_id: string | null;
  version_id: string | null;
  dependency_type: string;
}

export interface Version {
  id: string;
  project_id: string;
  name: string;
  version_number: string;
  game_versions: string[];
  loaders: string[];
  files: Artifact[];
  dependencies: Dependency[];
  /** "release", "beta" or "alpha". */
  version_type: string;
  date_published: string;
  downloads: number | null;
  environment: string;
}

export interface GalleryImage {
  url: string;
  title: string | null;
  description: string | null;
  featured: boolean;
}

export interface ProjectDetails {
  id: string;
  source_url: string | null;
  wiki_url: string | null;
  issues_url: string | null;
  discord_url: string | null;
  donation_urls: { platform: string; url: string }[] | null;
  license: { id: string; url: string | null } | null;
  body: string;
  gallery: GalleryImage[];
}

export interface TeamMember {
  user: { username: string; avatar_url: string | null };
  role: string;
}

export interface ProjectMetadata {
  id: number;
  gameId: number;
  screenshots: GalleryImage[];
  authors: { name: string; url: string | null; avatarUrl: string | null }[];
  links: { websiteUrl: string; sourceUrl: string | null; wikiUrl: string | null; issuesUrl: string | null };
}

export interface PublicFileStats {
  id: number;
  projectId: number;
  totalDownloads: number;
  dateCreated: string;
}

interface ByProject {
  project: string;
}

/** With an instance id, the answer is narrowed to that instance's game version and loader. */
interface ForInstance {
  id?: string | null;
}

interface SearchArguments {
  query: string;
  kind: ProjectType;
  offset: number;
  options: SearchOptions;
}

export interface CatalogueCommands {
  modrinth_search: Command<SearchArguments & ForInstance, Search>;
  modrinth_categories: Command<void, Category[]>;
  modrinth_versions: Command<ByProject & ForInstance, Version[]>;
  modrinth_discovery_details: Command<{ ids: string[] }, ProjectDetails[]>;
  modrinth_project_members: Command<ByProject, TeamMember[]>;
  /** Project ids by SHA-512; unknown files are left out. */
  identify_modrinth_projects: Command<{ hashes: string[] }, Record<string, string>>;
  curseforge_available: Command<void, boolean>;
  /** Takes no instance: its filters are all in `options`. */
  curseforge_search: Command<SearchArguments, Search>;
  curseforge_categories: Command<{ kind: ProjectType }, Category[]>;
  curseforge_versions: Command<ByProject & ForInstance, Version[]>;
  curseforge_project_description: Command<ByProject, string>;
  curseforge_project_metadata: Command<ByProject, ProjectMetadata>;
  curseforge_version_downloads: Command<ByProject & { page: number }, PublicFileStats[]>;
  provider_project_icon: Command<ByProject, string | null>;
  project_version_changelog: Command<ByProject & { version: string }, string>;
}
