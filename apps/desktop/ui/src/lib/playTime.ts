/** Play time as the player reads it. */

function split(totalSeconds: number) {
  const whole = Number.isFinite(totalSeconds) ? Math.max(0, Math.floor(totalSeconds)) : 0;
  return { hour: Math.floor(whole / 3600), minute: Math.floor(whole / 60) % 60, second: whole % 60 };
}

/** "<1m", "42m", "3h" or "3h 5m". */
export function formatPlayTimeShort(seconds: number): string {
  const { hour, minute } = split(seconds);
  if (hour === 0) return minute === 0 ? "<1m" : `${minute}m`;
  return minute === 0 ? `${hour}h` : `${hour}h ${minute}m`;
}

/** "1 hour, 2 minutes, 5 seconds" */
export function formatPlayTimeLong(seconds: number): string {
  const parts = Object.entries(split(seconds))
    .filter(([, count]) => count > 0)
    .map(([unit, count]) => `${count} ${unit}${count === 1 ? "" : "s"}`);
  return parts.join(", ") || "0 seconds";
}
