// Drives the start-up screen, which is plain HTML so that it shows before any script has run.
import { useLayoutEffect } from "react";
import { startupScreenGone } from "../lib/afterStartup";
import { motionDuration, motionEasing } from "../lib/motion";

/** Moves the bar, never backwards, and at 1 hands the window over to the page. Returns the function that interrupts it. */
export function reportStartupProgress(fraction: number): () => void {
  const screen = document.getElementById("startup-screen");
  const root = document.getElementById("root");
  const track = screen?.querySelector(".startup-progress");
  const bar = track?.querySelector("span");
  if (!screen || !root || !track || !bar) return () => {};

  let animation: Animation | undefined;

  function animate(element: Element, keyframes: PropertyIndexedKeyframes, durationToken: string, next: () => void) {
    const duration = motionDuration(durationToken);
    // Even an animation without duration would hold the page back for a frame.
    if (duration === 0) return next();
    animation = element.animate(keyframes, { duration, easing: motionEasing("--motion-ease-out"), fill: "forwards" });
    animation.onfinish = next;
  }

  const handOver = () => {
    root.removeAttribute("data-starting");
    animate(screen, { opacity: [1, 0] }, "--motion-crossfade", () => {
      screen.remove();
      root.removeAttribute("inert");
      startupScreenGone();
    });
  };

  const advance = () => {
    const target = Math.max(Number(track.getAttribute("aria-valuenow")) / 100, Math.min(fraction, 1));
    const from = animated ? getComputedStyle(bar).transform : "";
    track.setAttribute("aria-valuenow", String(Math.round(target * 100)));
    bar.style.transform = `scaleX(${target})`;
    animate(bar, { transform: [from, bar.style.transform] }, "--motion-enter", () => {
      if (target === 1) handOver();
    });
  };

  // Without motion there is nothing to draw on the way, so the page takes input as soon as its data is there, not a
  // frame later, behind the drawing of everything that data brought.
  const animated = motionDuration("--motion-enter") > 0;
  if (!animated) {
    advance();
    return () => {};
  }
  const frame = requestAnimationFrame(advance);

  return () => {
    cancelAnimationFrame(frame);
    if (!animation) return;
    bar.style.transform = getComputedStyle(bar).transform;
    animation.cancel();
  };
}

/**
 * Reports as the page commits: a passive effect of the first render would wait for a frame to be drawn behind the
 * start-up screen before the window is handed over.
 */
export function useStartupProgress(fraction: number): void {
  useLayoutEffect(() => reportStartupProgress(fraction), [fraction]);
}
