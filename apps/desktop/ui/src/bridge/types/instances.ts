/** The instance library, and the versions, runtimes and memory figures that its editor offers. */
import type { ById, Command } from "./command";

export type ContentKind = "mod" | "resourcepack" | "datapack" | "shader";
export type ModLoaderKind = "fabric" | "forge" | "neoforge";
export type LoaderKind = "vanilla" | ModLoaderKind;
export type Loader = { kind: "vanilla" } | { kind: ModLoaderKind; version: string };
export type JavaConfig = { mode: "auto" } | { mode: "explicit"; path: string };
export type MemoryMode = "auto" | "custom";

export interface WindowConfig {
  width: number;
  height: number;
  fullscreen: boolean;
}

export interface PackOrigin {
  project_id: string | null;
  release_id: string | null;
  name: string;
  provider: string | null;
  version: string | null;
}

export interface Instance {
  pack?: PackOrigin | null;
  id: string;
  name: string;
  icon_url?: string | null;
  game_version: string;
  loader: Loader;
  directory: string;
  java: JavaConfig;
  memory_mode: MemoryMode;
  memory_min_mb: number;
  memory_max_mb: number;
  recommended_memory_mb?: number | null;
  preset_jvm_args: string[];
  user_jvm_args: string[];
  window?: WindowConfig | null;
  /** Executable paths by Java major version. */
  java_overrides: Record<string, string>;
}

export interface GameVersion {
  id: string;
  url: string;
  sha1: string;
  /** "release", "snapshot" or whatever else the manifest says. */
  kind: string;
}

export interface LoaderVersion {
  version: string;
  latest: boolean;
  recommended: boolean;
}

export interface JavaRuntime {
  path: string;
  major: number;
  platform: { os: string; arch: string; version: string };
}

/** All sizes are MiB. */
export interface MemoryAdvice {
  total: number;
  ceiling: number;
  minimum: number;
  maximum: number;
  requested: number;
  comfortableLimit: number;
  packRecommendation: boolean;
}

export interface InstanceCommands {
  instances: Command<void, Instance[]>;
  create_instance: Command<{ name: string; gameVersion: string }, Instance>;
  save_instance: Command<{ instance: Instance }, Instance>;
  unlink_modpack: Command<ById, Instance>;
  delete_instance: Command<ById>;
  open_instance_folder: Command<ById & { kind?: ContentKind | null }>;
  /** Milliseconds since the epoch, by instance id. */
  instance_last_played: Command<void, Record<string, number>>;
  game_versions: Command<void, GameVersion[]>;
  loader_versions: Command<{ game: string; kind: LoaderKind }, LoaderVersion[]>;
  java_runtimes: Command<void, JavaRuntime[]>;
  system_memory: Command<void, number>;
  memory_advice: Command<{ recommendation?: number | null; modded: boolean }, MemoryAdvice>;
}
