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
 * - between the frames, every gap between two tasks of the chain that is long enough to hold a task of the page's: the
 *   chain's own tasks follow each other well within a millisecond.
 * The page's clock ticks in whole milliseconds, so a single change reads to within a millisecond or two, and work
 * between frames that takes less than a millisecond or so goes unseen: a figure is the mean of many changes, over
 * which the rounding of the parts that are always timed evens out.
 */

declare global {
  interface Window {
    /** The milliseconds of work that `change` causes, up to the end of the `frames` frames after it. */
    pageWork?: (change: () => void, frames?: number) => Promise<number>;
  }
}

/** Runs in the page, once, before `window.pageWork` is used. */
export function installWorkMeter(): void {
  if (window.pageWork) return;
  /** The least reading of a gap between two tasks of the chain that is taken for a task of the page's between them. */
  const TASK_GAP = 2;
  const channel = new MessageChannel();
  let onTask = () => {};
  channel.port1.onmessage = () => onTask();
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
        if (frameStart === undefined) {
          if (now - last >= TASK_GAP) total += now - last;
        } else {
          if (frameStart - last >= TASK_GAP) total += frameStart - last;
          total += now - frameStart;
          frameStart = undefined;
        }
        last = now;
        if (seen === frames) resolve(total);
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
    // Starts after a frame and the work it left, so that the change shares its frames with nothing of before.
    await work(1);
    scrolled = undefined;
    return work(frames, () => {
      change();
      forceLayout();
    });
  };
}
