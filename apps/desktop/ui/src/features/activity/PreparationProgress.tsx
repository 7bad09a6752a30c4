import type { RunProgress } from "../../bridge";
import "./progress.css";

const MEBIBYTE = 1024 * 1024;

function amount(count: number, unit: string): string {
  return unit === "bytes" ? `${(count / MEBIBYTE).toFixed(1)} MiB` : `${count.toLocaleString()} files`;
}

function describe({ label, completed, total, unit }: RunProgress): string {
  const done = `${label} · ${amount(completed, unit)}`;
  return total ? `${done} of ${amount(total, unit)}` : done;
}

/** The attributes of a progress bar, which stays indeterminate without a total. */
export function progressExtent(progress?: Pick<RunProgress, "completed" | "total"> | null) {
  return progress?.total ? { value: Math.min(progress.completed, progress.total), max: progress.total } : {};
}

/** How far the download and check of an instance's files has come. */
export function PreparationProgress({ progress }: { progress: RunProgress | null }) {
  return (
    <div className="preparation-progress">
      <progress aria-label={progress?.label ?? "Preparing Minecraft"} {...progressExtent(progress)} />
      {progress && <span className="hint">{describe(progress)}</span>}
    </div>
  );
}
