/** The style sheet's motion tokens, for the animations that scripts run. */

/** ".22s" and "220ms" both give 220; an empty token gives 0. */
function parseCssDuration(text: string): number {
  const duration = text.trim();
  return (Number.parseFloat(duration) || 0) * (duration.endsWith("ms") ? 1 : 1000);
}

export const REDUCED_MOTION = "(prefers-reduced-motion: reduce)";

export function prefersReducedMotion(): boolean {
  return matchMedia(REDUCED_MOTION).matches;
}

export function isKeyboardNavigating(): boolean {
  return document.documentElement.hasAttribute("data-keyboard-navigation");
}

function readToken(token: string): string {
  return getComputedStyle(document.documentElement).getPropertyValue(token).trim();
}

/** A token such as "--motion-enter" in milliseconds; 0 when the player prefers reduced motion. */
export function motionDuration(token: string): number {
  return prefersReducedMotion() ? 0 : parseCssDuration(readToken(token));
}

export function motionEasing(token: string): string {
  return readToken(token) || "ease";
}
