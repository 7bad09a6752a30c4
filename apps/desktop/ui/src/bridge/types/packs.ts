/** Modpack installs, which report on a channel, can be paused and survive a restart. */
import type { Channel } from "../transport";
import type { ById, Command } from "./command";
import type { ManualFile, OptionalFiles } from "./content";
import type { Instance } from "./instances";

/** A Modrinth version id, a CurseForge file id or the path of an archive. */
export type PackSource = { modrinth: string } | { curseforge: string } | { local: string };

export interface PackCheckpoint {
  bytes: number;
  total: number;
}

export type PackPhase = "resolving" | "archive" | "files" | "overrides" | "finalizing" | "saving";

export interface PackProgressEvent {
  stage: string;
  /** Null only in the page's own record of an install that has sent nothing yet. */
  phase: PackPhase | null;
  overrides_total: number;
  overrides_completed: number;
  waiting_for_files: boolean;
  manual_files?: ManualFile[];
  completed: number;
  total: number | null;
  bytes: number;
  total_bytes: number | null;
  verified_bytes: number;
  bytes_per_second: number | null;
  resume_checkpoint?: PackCheckpoint;
}

export interface PackInstallRequest {
  /** Becomes the new instance's id; for a version change it is the existing instance's. */
  id: string;
  /** An empty object marks a version change. */
  update?: Record<string, never> | null;
  title: string;
  source: PackSource;
  version?: string | null;
  icon?: string | null;
}

export interface PendingPackInstall extends Required<PackInstallRequest> {
  checkpoint: PackCheckpoint | null;
  last_requested_ms: number;
}

export type PackInstallOutcome = { installed: Instance } | { paused: PackProgressEvent };

export interface PackPreview {
  files: { id: string; name: string }[];
  missing: ManualFile[];
}

export interface PackCommands {
  install_pack: Command<{ request: PackInstallRequest; progress: Channel<PackProgressEvent> }, PackInstallOutcome>;
  /** Answers false when there was nothing to pause. */
  pause_pack_install: Command<ById, boolean>;
  pending_pack_installs: Command<void, PendingPackInstall[]>;
  dismiss_pack_install: Command<ById>;
  preview_pack: Command<{ version?: string | null; path?: string | null; curseforge: boolean }, PackPreview>;
  install_modrinth_pack: Command<{ version: string; optional: OptionalFiles }, Instance>;
  install_curseforge_pack: Command<{ version: string; optional: OptionalFiles }, Instance>;
  import_modrinth_pack: Command<{ path: string; optional: OptionalFiles }, Instance>;
}
