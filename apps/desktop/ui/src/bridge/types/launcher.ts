/** What concerns the launcher as a whole: its settings, its storage, the screenshot gallery and the video frame. */
import type { Command } from "./command";
import type { MemoryMode, WindowConfig } from "./instances";
import type { UpdateChannel } from "./updates";

export interface Settings {
  minimizeOnLaunch: boolean;
  restoreOnExit: boolean;
  memoryMode: MemoryMode;
  memoryMinMb: number;
  memoryMaxMb: number;
  window: WindowConfig;
  /** Executable paths by Java major version. */
  javaOverrides: Record<string, string>;
  jvmArgs: string[];
  /** Null never cleans automatically. */
  cacheRetentionDays: number | null;
  automaticUpdateDownloads: boolean;
  updateChannel: UpdateChannel;
}

export type CleanupKind = "archives" | "mods";

export interface CleanupPreview {
  candidates: string[];
  bytes: number;
}

export interface InstanceStorage {
  id: string;
  name: string;
  privateBytes: number;
  sharedBytes: number;
}

/**
 * Why a folder in "games" that no instance names is there: nothing says (`unnamed`), it carries the mark of an
 * instance never stored (`unstored`), or a deletion could not finish it (`deleted`).
 */
export type LeftoverKind = "unnamed" | "unstored" | "deleted";

export interface LeftoverFolder {
  path: string;
  kind: LeftoverKind;
  bytes: number;
}

export interface StorageReport {
  root: string;
  totalBytes: number;
  availableBytes: number;
  sharedSavingsBytes: number;
  /** Bytes by category name. */
  categories: Record<string, number>;
  instances: InstanceStorage[];
  /** In the order of their paths. */
  leftovers: LeftoverFolder[];
  /** Folders that could not be read; while there is one, nothing is offered for clean-up. */
  unreadable: string[];
  archives: CleanupPreview;
  mods: CleanupPreview;
  cleanupPaused: boolean;
}

export interface CleanupResult {
  removedBytes: number;
  removedFiles: number;
}

export interface ScreenshotEntry {
  instanceId: string;
  instanceName: string;
  filename: string;
  modified: number;
  size: number;
  key: string;
}

export interface ScreenshotList {
  shots: ScreenshotEntry[];
  /** Names of the instances whose folder could not be read. */
  unavailable: string[];
}

/** Names a screenshot as it was listed, so that a file replaced since then is told apart. */
export type ScreenshotIdentity = Pick<ScreenshotEntry, "instanceId" | "key" | "modified" | "size">;

export interface LauncherCommands {
  launcher_settings: Command<void, Settings>;
  save_launcher_settings: Command<{ settings: Settings }, Settings>;
  storage_usage: Command<void, StorageReport>;
  cached_storage_usage: Command<void, StorageReport | null>;
  cleanup_storage: Command<{ kind: CleanupKind; candidates: string[] }, CleanupResult>;
  trash_storage_leftover: Command<{ path: string }>;
  open_storage_folder: Command<void>;
  screenshots: Command<void, ScreenshotList>;
  delete_screenshot: Command<ScreenshotIdentity>;
  youtube_player_base: Command<void, string>;
}
