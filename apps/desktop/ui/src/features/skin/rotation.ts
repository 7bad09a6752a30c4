/** The figure's turn about its own axis (its yaw, in radians) and how keys and assistive technology see it. */

export const DEFAULT_YAW = -0.25;
const KEY_STEP = Math.PI / 12;

/** The turn away from the default view, in whole degrees. */
export function yawDegrees(yaw: number): number {
  const degrees = Math.round(((yaw - DEFAULT_YAW) * 180) / Math.PI);
  return ((degrees % 360) + 360) % 360;
}

/** Null for a key that does not turn the figure. */
export function yawAfterKey(key: string, yaw: number): number | null {
  switch (key) {
    case "ArrowLeft":
    case "ArrowDown":
      return yaw - KEY_STEP;
    case "ArrowRight":
    case "ArrowUp":
      return yaw + KEY_STEP;
    case "Home":
      return DEFAULT_YAW;
    case "End":
      return DEFAULT_YAW + Math.PI;
    default:
      return null;
  }
}
