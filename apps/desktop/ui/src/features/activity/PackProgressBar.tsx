import { share, type Meter } from "./packFigures";
import "./progress.css";

/** Without a meter the bar sweeps, unless it is paused. */
export function PackProgressBar({ meter, paused = false }: { meter?: Meter; paused?: boolean }) {
  const fraction = meter ? share(meter.value, meter.max) : 0;
  const unknown = !meter && !paused;
  return (
    <span
      className="pack-progress-bar"
      role="progressbar"
      aria-label="Installation progress"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={meter && Math.round(fraction * 100)}
      aria-valuetext={meter?.label}
      data-paused={paused || undefined}
      data-unknown={unknown || undefined}
    >
      <span style={unknown ? undefined : { transform: `scaleX(${fraction})` }} />
    </span>
  );
}
