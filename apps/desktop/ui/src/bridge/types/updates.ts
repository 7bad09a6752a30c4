/** The launcher's own updates. The commands answer nothing; their outcome arrives as "launcher-update". */
import type { Command } from "./command";

export type UpdateChannel = "stable" | "preview" | "development";
export type UpdatePhase =
  "disabled" | "current" | "available" | "checking" | "downloading" | "ready" | "installing" | "error";

export interface UpdateStatus {
  revision: number;
  currentVersion: string;
  channel: UpdateChannel;
  phase: UpdatePhase;
  version: string | null;
  notes: string | null;
  downloaded: number;
  total: number | null;
  error: string | null;
}

export interface UpdateCommands {
  launcher_update_status: Command<void, UpdateStatus>;
  check_launcher_update: Command<{ force: boolean }>;
  download_launcher_update: Command<void>;
  install_launcher_update: Command<void>;
  development_access: Command<void, boolean>;
}
