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
 * Even so an empty change reads some milliseconds, and more on a busy machine: the chain's tasks cost more than the
 * least the idle page showed. So the meter also learns, in the state in which the changes are measured and over as
 * many frames, what an empty change reads for each task of the chain, and takes that off each task of a change.
 * The page's clock ticks in whole milliseconds, so a single change reads to within a millisecond or two: a figure is
 * the mean of many changes, over which the rounding evens out.
 */

declare global {
  interface Window {
    /**
     * The milliseconds of work that `change` causes, up to the end of the `frames` frames after it. The first call
     * first learns what the meter's own tasks cost, for which the page should be idle; the first with each number of
     * frames in a state of the page learns what an empty change reads, for which the page should do nothing else, or
     * its work would pass for the meter's.
     */
    pageWork?: (change: () => void, frames?: number) => Promise<number>;
    forgetEmptyChange?: () => void;
  }
}

/**
 * Runs in the page before `window.pageWork` is used in each state of the page, such as another screen or another
 * instance. Run again, it keeps what the meter's own tasks cost and forgets what an empty change read.
 */
export function installWorkMeter(): void {
  if (window.pageWork) return window.forgetEmptyChange!();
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

  /** The work of `first` and what follows it to the end of the next `frames` rendering updates, and the chain's tasks. */
  const work = (frames: number, first = () => {}) =>
    new Promise<{ total: number; tasks: number }>((resolve) => {
      let [total, seen, last, tasks] = [0, 0, 0, 0];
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
        tasks++;
        if (frameStart === undefined) {
          total += now - last - idle;
        } else {
          total += frameStart - last - idle + (now - frameStart);
          frameStart = undefined;
        }
        last = now;
        if (seen === frames) resolve({ total, tasks });
        else channel.port2.postMessage(null);
      };
      requestAnimationFrame(onFrame);
      const start = performance.now();
      first();
      last = performance.now();
      total = last - start;
      channel.port2.postMessage(null);
    });
  /** Starts after a frame and the work it left, so that the change shares its frames with nothing of before. */
  const measured = async (frames: number, change: () => void) => {
    await work(1);
    scrolled = undefined;
    return work(frames, () => {
      change();
      forceLayout();
    });
  };

  /**
   * What an empty change reads for each task of the chain, by the number of frames. Taken off as a constant, it would
   * take the whole of it from a change that fills its frames too, which leaves the chain few tasks and little waiting.
   */
  const emptyPerTask = new Map<number, number>();
  const learnEmpty = async (frames: number) => {
    let [total, tasks] = [0, 0];
    for (let change = 0; change < 20; change++) {
      const empty = await measured(frames, () => {});
      [total, tasks] = [total + empty.total, tasks + empty.tasks];
    }
    return total / tasks;
  };
  window.forgetEmptyChange = () => emptyPerTask.clear();

  window.pageWork = async (change, frames = 2) => {
    idleTask ??= await measureIdleTask();
    const perTask = emptyPerTask.get(frames) ?? (await learnEmpty(frames));
    emptyPerTask.set(frames, perTask);
    const { total, tasks } = await measured(frames, change);
    return Math.max(total - tasks * perTask, 0);
  };
}
