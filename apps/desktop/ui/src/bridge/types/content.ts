/** What an instance holds: listing, changing, installing and updating its content. */
import type { Version } from "./catalogue";
import type { ById, Command } from "./command";
import type { ContentKind } from "./instances";

export interface ContentFile {
  bundled: boolean;
  dependency: boolean;
  kept: boolean;
  required_by: string[];
  is_directory: boolean;
  project_id: string | null;
  sha512: string | null;
  /** The name on disk, with ".disabled" when the file is disabled. */
  filename: string;
  enabled: boolean;
  size: number;
}

export interface ContentDetails {
  filename: string;
  name: string | null;
  version: string | null;
  file_key: string | null;
}

export interface ContentListing {
  files: ContentFile[];
  details: ContentDetails[];
}

export interface ContentMembership {
  projects: string[];
  /** SHA-512s of the files that only Modrinth can still identify. */
  hashes: string[];
}

/** Data addresses by file name. */
export type IconMap = Record<string, string | null>;

export type ContentAction = "enable" | "disable" | "remove";

export interface ContentRemovalRequest {
  filename: string;
  includeDependents: boolean;
  expectedDependents: string[];
  cleanupDependencies: string[];
}

export interface ContentRemoval {
  batch: string;
  filenames: string[];
  managed_dependencies: string[];
}

/**
 * Removed files that wait for the player: those that the start could not put back, because another file had taken the
 * place of each, and those that a finished removal kept, as they cannot be downloaded again.
 */
export interface HeldBackRemoval {
  /** The instance. */
  id: string;
  kind: ContentKind;
  batch: string;
  filenames: string[];
  /** Whether `finish_mod_removal` lets the removed copies go. */
  finishable: boolean;
  /** Those whose places other files hold now, which stand in the way of an undo. */
  taken: string[];
}

/** A CurseForge file that the player has to download by hand. */
export interface ManualFile {
  id: string;
  filename: string;
  name: string;
  icon: string | null;
  verified: boolean;
  url: string;
}

export interface PlannedVersion {
  project_id: string;
  id: string;
  name: string;
}

export interface ContentInstallRequest {
  /** The instance. */
  id: string;
  kind: ContentKind;
  version: string;
  curseforge: boolean;
  /** The install is refused when the instance already holds one of these. */
  projects?: string[] | null;
}

/** All, none, or the listed optional files of a pack. */
export type OptionalFiles = boolean | string[];

export interface ModUpdateSelection {
  filename: string;
  from: string;
  to: string;
}

export interface VersionChoice {
  id: string;
  label: string;
  version_type: string;
}

export interface ModUpdate extends ModUpdateSelection {
  current: string;
  available: string;
  versions: VersionChoice[];
}

export interface ModUpdateCheck {
  updates: ModUpdate[];
  /** Reasons by file name. */
  blocked: Record<string, string>;
  incomplete: boolean;
}

export interface InstalledModVersions {
  installed: Version;
  versions: Version[];
  recommended: string | null;
}

export interface UpdatePreview {
  dependencies: PlannedVersion[];
  manual: ManualFile[];
}

/** One content folder of one instance. */
interface InFolder extends ById {
  kind: ContentKind;
}

export interface ContentCommands {
  mods: Command<ById, ContentFile[]>;
  mod_icons: Command<ById & { filenames: string[] }, IconMap>;
  content_files: Command<InFolder, ContentFile[]>;
  content_count: Command<ById, number>;
  content_listing: Command<InFolder & { bundled?: boolean | null }, ContentListing>;
  content_identity_files: Command<InFolder & { filenames?: string[] | null }, ContentFile[]>;
  content_icons: Command<InFolder & { filenames: string[] }, IconMap>;
  content_membership: Command<InFolder, ContentMembership>;
  content_membership_stamp: Command<InFolder, string>;
  check_project_membership: Command<InFolder & { projects: string[] }, boolean>;
  /** By instance id; instances that the index cannot answer for are left out. */
  indexed_project_matches: Command<{ kind: ContentKind; projects: string[] }, Record<string, boolean>>;

  import_mod: Command<ById & { path: string }>;
  /** A removal's batch for "remove", which can be undone; nothing for the others. */
  change_mod: Command<ById & { filename: string; action: ContentAction }, ContentRemoval | null>;
  import_content: Command<InFolder & { path: string }>;
  change_content: Command<InFolder & { filename: string; action: ContentAction }, ContentRemoval | null>;
  remove_content: Command<InFolder & ContentRemovalRequest, ContentRemoval>;
  undo_content_removal: Command<InFolder & { batch: string }, string[]>;
  finish_mod_removal: Command<ById & { batch: string }>;
  /** Of this start, while each still waits. */
  held_back_removals: Command<void, HeldBackRemoval[]>;
  /** Moves the removed files of a held batch to the trash. */
  discard_held_removal: Command<InFolder & { batch: string }>;
  set_content_managed: Command<InFolder & { filename: string; managed: boolean }>;

  content_versions: Command<InFolder & { project: string; curseforge: boolean }, Version[]>;
  content_install_plan: Command<InFolder & { version: string; curseforge: boolean }, PlannedVersion[]>;
  content_requirements: Command<InFolder & { version: string }, ManualFile[]>;
  curseforge_requirements: Command<
    { version?: string | null; id?: string | null; path?: string | null; optional: OptionalFiles },
    ManualFile[]
  >;
  /** The three installs answer the number of files placed. */
  install_content: Command<ContentInstallRequest, number>;
  install_modrinth_mod: Command<ById & { version: string }, number>;
  install_curseforge_mod: Command<ById & { version: string }, number>;
  import_curseforge_download: Command<{ version: string; path: string }>;

  check_mod_updates: Command<ById, ModUpdateCheck>;
  installed_mod_versions: Command<ById & { filename: string }, InstalledModVersions>;
  preview_mod_updates: Command<ById & { selected: ModUpdateSelection[] }, UpdatePreview>;
  apply_mod_updates: Command<ById & { selected: ModUpdateSelection[]; dependencies: string[] }>;
}
