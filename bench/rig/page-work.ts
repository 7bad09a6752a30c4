/**
 * The page's own work for a change: its script, style, layout and the rest of each rendering update, up to the frame
 * that shows the change. The frame clock cannot show it, since a frame takes the display's interval whenever the work
 * fits in one, so that a change of 1 ms and one of 15 ms read alike.
 *
 * WebKitGTK offers no long-task or frame-timing entries (its observer knows marks, measures, navigation, paint and
 * resources), and long tasks would miss everything under 50 ms anyway. So the work is timed in its parts, while a chain
 * of empty tasks keeps the page's task queue in view, one task at a time:
 * - the change, and the style and layout that it makes due, which a read of the layout forces in the same task;
 * - each rendering update that follows, from its start (the scroll events that it dispatches, or else this meter's
 *   animation-frame callback, which is asked for before the page's own) to the first task after it, which queues
 *   behind the update's painting and behind whatever its handlers scheduled, such as a render for a scroll;
 * - between the frames, every gap between two tasks of the chain, less what the chain's own tasks cost, measured once
 *   with the page idle: so a task of the page's counts however short it is.
 * The page's clock ticks in whole milliseconds, so a single change reads to within a millisecond or two: a figure is
 * the mean of many changes, over which the rounding evens out.
 */

declare global {
  interface Window {
    /**
     * The milliseconds of work that `change` causes, up to the end of the `frames` frames after it. The first call
     * first learns what the meter's own tasks cost, for which the page should be idle.
     */
    pageWork?: (change: () => void, frames?: number) => Promise<number>;
  }
}

/** Runs in the page, once, before `window.pageWork` is used. */
export function installWorkMeter(): void {
  if (window.pageWork) return;
  const channel = new MessageChannel();
  let onTask = () => {};
  channel.port1.onmessage = () => onTask();
  /**
   * What one task of the chain costs from the one before, with nothing else queued: the least over several spans, as a
   * page that is nearly idle leaves some spans free of its own tasks (one that a game floods leaves none).
   * Each span runs from just after the clock ticks to just after it ticks again, so its rounding cannot shorten it.
   */
  let idleTask: number | undefined;
  const chainFor = (span: number) =>
    new Promise<number>((resolve) => {
      const first = performance.now();
      let [start, count] = [NaN, 0];
      onTask = () => {
        const now = performance.now();
        if (Number.isNaN(start)) {
          if (now !== first) start = now;
        } else {
          count++;
          if (now - start >= span) return resolve((now - start) / count);
        }
        channel.port2.postMessage(null);
      };
      channel.port2.postMessage(null);
    });
  const measureIdleTask = async () => {
    let least = Infinity;
    for (let span = 0; span < 21; span++) least = Math.min(least, await chainFor(20));
    return least;
  };
  // Scroll events come before the animation-frame callbacks in a rendering update; the capture on the window hears
  // them before any element's listener.
  let scrolled: number | undefined;
  addEventListener("scroll", () => (scrolled ??= performance.now()), { capture: true, passive: true });
  const forceLayout = () => document.documentElement.getBoundingClientRect();

  /** The work of `first` and what follows it to the end of the next `frames` rendering updates. */
  const work = (frames: number, first = () => {}) =>
    new Promise<number>((resolve) => {
      let [total, seen, last] = [0, 0, 0];
      let frameStart: number | undefined;
      const onFrame = () => {
        // A long task can hold back the chain past two frames: the work runs from the earlier one.
        frameStart ??= Math.min(scrolled ?? Infinity, performance.now());
        scrolled = undefined;
        // Asked for in the frame before, ahead of what the page asks for in that one.
        if (++seen < frames) requestAnimationFrame(onFrame);
      };
      onTask = () => {
        const now = performance.now();
        const idle = idleTask ?? 0;
        if (frameStart === undefined) {
          total += now - last - idle;
        } else {
          total += frameStart - last - idle + (now - frameStart);
          frameStart = undefined;
        }
        last = now;
        if (seen === frames) resolve(Math.max(total, 0));
        else channel.port2.postMessage(null);
      };
      requestAnimationFrame(onFrame);
      const start = performance.now();
      first();
      last = performance.now();
      total = last - start;
      channel.port2.postMessage(null);
    });

  window.pageWork = async (change, frames = 2) => {
    idleTask ??= await measureIdleTask();
    // Starts after a frame and the work it left, so that the change shares its frames with nothing of before.
    await work(1);
    scrolled = undefined;
    return work(frames, () => {
      change();
      forceLayout();
    });
  };
}
