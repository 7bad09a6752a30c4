// The figures of a modpack install: how much has arrived, how far the whole is, and how long the rest will take.
import { formatBytes } from "../../lib/format";
import { packStatusText, type PackInstall } from "../../stores";

export interface Meter {
  value: number;
  max: number;
  label: string;
}

/** Where the steps of an install end, in percent. A local archive needs no download and starts its files at 0. */
const ARCHIVE_END = 5;
const FILES_END = 95;
const OVERRIDES_END = 98;

/** The estimate counts on a little less than the current speed, so that it rarely has to grow. */
const SPEED_MARGIN = 0.85;

/** `part` of `whole` as a fraction from 0 to 1. */
export function share(part: number, whole: number | null): number {
  return whole && whole > 0 ? Math.min(Math.max(part / whole, 0), 1) : 0;
}

function byteMeter(value: number, max: number): Meter {
  return { value, max, label: `${formatBytes(value, "fixed")} / ${formatBytes(max, "fixed")}` };
}

function countMeter(value: number, max: number, unit: string): Meter {
  return { value, max, label: `${value.toLocaleString()} / ${max.toLocaleString()} ${unit}` };
}

/** The status without the failure's own text, for places that show one short line. */
export function packPhaseText(pack: PackInstall): string {
  return pack.state === "failed" ? "Installation failed" : packStatusText(pack);
}

/** The current step in its own unit, or nothing while that step has no meaningful figures. */
export function packMeter({ state, progress }: PackInstall): Meter | undefined {
  const { phase, bytes, total_bytes, resume_checkpoint: checkpoint } = progress;
  if (checkpoint) return byteMeter(Math.max(checkpoint.bytes, phase === "files" ? bytes : 0), checkpoint.total);

  if (state === "working") {
    if (progress.waiting_for_files) {
      const needed = progress.manual_files?.filter(({ verified }) => !verified).length ?? 0;
      return { value: bytes, max: total_bytes || 1, label: `${needed} ${needed === 1 ? "file" : "files"} needed` };
    }
    if (phase === "overrides" && progress.overrides_total > 0 && progress.total !== null) {
      return countMeter(progress.overrides_completed, progress.overrides_total, "overrides");
    }
    const verifying = total_bytes !== null && bytes >= total_bytes && progress.verified_bytes < bytes;
    if (verifying || (phase !== "archive" && phase !== "files")) return undefined;
  }

  if (total_bytes) return byteMeter(bytes, total_bytes);
  return progress.total ? countMeter(progress.completed, progress.total, "files") : undefined;
}

function exactPercent({ state, source, progress }: PackInstall): number {
  const { phase, bytes, total_bytes, resume_checkpoint: checkpoint } = progress;
  if (state === "done") return 100;
  if (phase === "saving") return 99;
  if (phase === "finalizing") return OVERRIDES_END;

  const start = "local" in source ? 0 : ARCHIVE_END;
  const placing = phase === "files" || phase === "overrides";
  if (!placing && !checkpoint) return start * share(bytes, total_bytes);

  const total = checkpoint?.total ?? total_bytes;
  const downloaded = Math.max(checkpoint?.bytes ?? 0, placing ? bytes : 0);
  const files = total === 0 && phase === "overrides" ? 1 : share(downloaded, total);
  const overrides = share(progress.overrides_completed, progress.overrides_total);
  return start + (FILES_END - start) * files + (OVERRIDES_END - FILES_END) * overrides;
}

/** The whole install as a percentage. */
export function packPercent(pack: PackInstall): Meter {
  const value = Math.floor(exactPercent(pack));
  return { value, max: 100, label: `${value}% installed` };
}

/** The longer the wait, the coarser the estimate, so that it does not flicker. */
function roundingStep(seconds: number): number {
  if (seconds < 60) return 5;
  if (seconds < 300) return 15;
  return seconds < 600 ? 30 : 60;
}

function timeLeft(estimate: number): string {
  const step = roundingStep(estimate);
  const rounded = Math.ceil(estimate / step) * step;
  const minutes = Math.floor(rounded / 60);
  const seconds = rounded % 60;
  return [minutes > 0 && `${minutes} min`, seconds > 0 && `${seconds}s`, "left"].filter(Boolean).join(" ");
}

export function packTransferRate({
  state,
  pauseRequested,
  progress,
}: PackInstall): { speed: string; eta: string } | undefined {
  const { phase, bytes, total_bytes, bytes_per_second: speed, resume_checkpoint: checkpoint } = progress;
  const downloading = phase === "files" || (phase === "archive" && !checkpoint);
  if (state !== "working" || pauseRequested || progress.waiting_for_files || !downloading) return undefined;

  const remaining = (total_bytes ?? 0) - Math.max(bytes, checkpoint?.bytes ?? 0);
  if (!speed || speed < 0 || remaining <= 0) return undefined;
  return { speed: `${formatBytes(speed, "fixed")}/s`, eta: timeLeft(Math.ceil(remaining / (SPEED_MARGIN * speed))) };
}

/** "12.0 MiB / 80.0 MiB · 4.0 MiB/s · 25s left", or as much of it as is known. */
export function packFiguresText(pack: PackInstall): string {
  const rate = packTransferRate(pack);
  return [packMeter(pack)?.label, rate?.speed, rate?.eta].filter(Boolean).join(" · ");
}
