/** Runs frames only while a canvas can be seen, and keeps a clock that counts only the time that was shown. */
import { REDUCED_MOTION } from "../../../lib/motion";

/** A stalled page must not make the animation jump. */
const LONGEST_STEP_SECONDS = 0.05;

export class FrameLoop {
  private readonly reducedMotion = matchMedia(REDUCED_MOTION);
  private readonly observer: IntersectionObserver;
  private inView = false;
  private paused = false;
  private seconds = 0;
  private previousFrame: number | null = null;
  private request = 0;

  constructor(
    canvas: HTMLCanvasElement,
    private readonly draw: () => void,
  ) {
    this.observer = new IntersectionObserver((entries) => {
      this.inView = entries.at(-1)?.isIntersecting ?? false;
      this.restart();
    });
    this.observer.observe(canvas);
    document.addEventListener("visibilitychange", this.restart);
    this.reducedMotion.addEventListener("change", this.restart);
  }

  get visible(): boolean {
    return this.inView && !document.hidden;
  }

  get running(): boolean {
    return this.visible && !this.paused && !this.reducedMotion.matches;
  }

  /** Seconds of animation shown so far; always 0 under reduced motion. */
  get time(): number {
    return this.reducedMotion.matches ? 0 : this.seconds;
  }

  setPaused(paused: boolean) {
    this.paused = paused;
    this.restart();
  }

  dispose() {
    this.inView = false;
    cancelAnimationFrame(this.request);
    this.observer.disconnect();
    document.removeEventListener("visibilitychange", this.restart);
    this.reducedMotion.removeEventListener("change", this.restart);
  }

  private readonly restart = () => {
    cancelAnimationFrame(this.request);
    this.previousFrame = null;
    if (this.visible) this.draw();
    if (this.running) this.request = requestAnimationFrame(this.frame);
  };

  private readonly frame = (now: number) => {
    this.seconds += Math.min((now - (this.previousFrame ?? now)) / 1000, LONGEST_STEP_SECONDS);
    this.previousFrame = now;
    this.draw();
    this.request = requestAnimationFrame(this.frame);
  };
}
