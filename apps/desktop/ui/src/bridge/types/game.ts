/** Launching and watching the game: run status, logs, recent destinations and their servers. */
import type { ById, Command } from "./command";
import type { JavaRuntime } from "./instances";

export type RunPhase =
  "idle" | "preparing" | "ready" | "starting" | "running" | "stopping" | "stopped" | "exited" | "failed";

export interface LogMessage {
  source: "launcher" | "game";
  text: string;
  timestamp: number | null;
}

export interface RunProgress {
  label: string;
  completed: number;
  total: number | null;
  unit: string;
}

export interface RunStatus {
  revision: number;
  log_session: number;
  playtime_seconds: number;
  has_played: boolean;
  phase: RunPhase;
  message: string;
  pid: number | null;
  exit_code: number | null;
  logs: LogMessage[];
  progress: RunProgress | null;
}

export interface LaunchPlan {
  java: JavaRuntime;
  directory: string;
  args: string[];
  game_version: string;
  main_class: string;
}

export interface RecentPlay {
  kind: "singleplayer" | "multiplayer";
  id: string;
  instance_id: string;
  game_version: string;
  /** The world's folder name, or the server's address. */
  target: string;
  name: string;
  last_played: string;
  icon: string | null;
}

export interface ServerStatus {
  available: boolean;
  players: number | null;
  maximum: number | null;
  icon: string | null;
  /** Exactly as the server sent it: a text, a chat component or anything else. */
  description: unknown;
  checked_at: number;
}

export interface LiveLogPage {
  session: number;
  next: number;
  total: number;
  messages: LogMessage[];
}

export interface SavedLogFile {
  name: string;
  modified: number;
}

export interface LogTail {
  lines: string[];
  truncated: boolean;
}

export type LogSource = { live: { session: number } } | { saved: { name: string } };

export interface GameCommands {
  prepare: Command<ById & { launch: boolean; recent?: string | null; clickedAt?: number | null }, LaunchPlan>;
  status: Command<ById, RunStatus>;
  stop: Command<ById>;
  recent_plays: Command<void, RecentPlay[]>;
  /** `id` is that of a recent play. */
  server_status: Command<ById, ServerStatus>;
  log_files: Command<ById, SavedLogFile[]>;
  live_log_page: Command<ById & { session: number; offset: number }, LiveLogPage>;
  read_log_file: Command<ById & { name: string }, LogTail>;
  /** Answers the share link. */
  share_log: Command<ById & { source: LogSource }, string>;
  open_log_window: Command<ById>;
}
