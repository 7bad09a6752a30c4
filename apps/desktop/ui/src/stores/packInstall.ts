/** One modpack install as the page tracks it, and what follows from its record alone. */
import type { PackCheckpoint, PackProgressEvent, PackSource, PendingPackInstall } from "../bridge";

export type TaskState = "working" | "paused" | "done" | "failed";

export interface PackRequest {
  source: PackSource;
  title: string;
  version?: string | null;
  icon?: string | null;
  /** The instance whose pack version changes; absent for a new instance. */
  target?: string;
}

export interface PackInstall extends PackRequest {
  /** Also the id of the instance that is changed or created. */
  id: string;
  last_requested_ms?: number;
  state: TaskState;
  pauseRequested?: boolean;
  error?: string;
  progress: PackProgressEvent;
}

export function initialProgress(resumeFrom?: PackCheckpoint): PackProgressEvent {
  return {
    stage: "Resolving pack version",
    phase: null,
    overrides_total: 0,
    overrides_completed: 0,
    waiting_for_files: false,
    completed: 0,
    total: null,
    bytes: 0,
    total_bytes: null,
    verified_bytes: 0,
    bytes_per_second: null,
    resume_checkpoint: resumeFrom,
  };
}

/** Where the bar stands while a resumed install catches up. */
export function resumePoint(progress: PackProgressEvent): PackCheckpoint | undefined {
  const { resume_checkpoint, total, total_bytes, verified_bytes } = progress;
  if (resume_checkpoint) return resume_checkpoint;
  if (total === null || total_bytes === null || verified_bytes <= 0) return undefined;
  return { bytes: verified_bytes, total: total_bytes };
}

export function restoredInstall({ update, checkpoint, ...request }: PendingPackInstall): PackInstall {
  return {
    ...request,
    target: update ? request.id : undefined,
    state: "paused",
    progress: { ...initialProgress(checkpoint ?? undefined), stage: "Paused" },
  };
}

/** Two unfinished installs never share this key. */
export function sourceKey({ source, target }: PackRequest): string {
  return target ? `update:${target}` : JSON.stringify(source);
}

export function packStatusText({ state, error, pauseRequested, progress }: PackInstall): string {
  if (state === "paused") return "Installation paused";
  if (state === "failed") return error || "Installation failed";
  if (state === "done") return "Instance ready";
  if (pauseRequested) return "Pausing…";
  if (progress.waiting_for_files) return "Waiting for manual downloads";
  if (progress.resume_checkpoint) return "Resuming installation";

  const { bytes, total_bytes, verified_bytes, phase } = progress;
  const verifying = total_bytes !== null && bytes >= total_bytes && verified_bytes < bytes;
  if (verifying && phase === "archive") return "Verifying pack archive";
  if (verifying && phase === "files") return "Verifying and placing files";
  return progress.stage;
}
