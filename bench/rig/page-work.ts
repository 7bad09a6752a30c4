/**
 * The page's own work for a change: the processor time of the web process's main thread, which runs the page's
 * script, style and layout, and its painting too while WebKit draws on the processor, from just before the change to
 * the first task after the frames that show it.
 * The frame clock cannot show it, since a frame takes the display's interval whenever the work fits in one, so that a
 * change of 1 ms and one of 15 ms read alike; and the page's own clock ticks in whole milliseconds.
 *
 * The thread also spends some time on the driver's call that makes the change, and on the frames that follow it even
 * when nothing changed. So each change is measured beside an empty one, and what the last few empty changes cost is
 * taken off: that follows the page's state and the machine's load as they change.
 */
import { readFileSync } from "node:fs";

import type { App } from "../../tests/journeys/rig/app";
import type { Page } from "../../tests/journeys/rig/page";

declare global {
  interface Window {
    /** The changes that a benchmark measures, by name, each given the number of its step. */
    pageChanges?: Record<string, (step: number) => void>;
    pageWork?: {
      /** Ends after the next frame and the work that it left. */
      settle(): Promise<void>;
      /** Makes the change, or none, and ends with the first task after `frames` frames. */
      change(name: string | null, step: number, frames: number): Promise<void>;
      /**
       * Makes the change, and ends with the first task after the first frame at which `window.pageDone[done]()` holds.
       * Gives the frames that came, the milliseconds from the change to that frame, and the frames that the display's
       * rate of one each `interval` milliseconds would have painted meanwhile.
       */
      changeUntil(
        name: string,
        step: number,
        done: string,
        interval: number,
      ): Promise<{ frames: number; took: number; due: number }>;
    };
    /** The conditions that end a change measured to its end, by name. */
    pageDone?: Record<string, () => boolean>;
  }
}

/** The empty changes measured before the first change with a number of frames. */
const LEARNED = 5;
/** The empty changes whose mean is taken off a change. */
const KEPT = 10;

export class PageWork {
  /**
   * Whether each change is measured beside an empty one. Off, the meter keeps what it learned last, in another state of
   * the page, for a page whose own work between the changes must count against them, such as the lines that a flooding
   * log keeps adding.
   */
  following = true;
  private readonly empties = new Map<number, number[]>();

  private constructor(
    private readonly page: Page,
    private readonly schedstat: string,
  ) {}

  /** Installs the meter in the page of `app`'s only window. */
  static async attach(app: App): Promise<PageWork> {
    await app.page.evaluate(installInPage);
    const pid = app.webProcess;
    return new PageWork(app.page, `/proc/${pid}/task/${pid}/schedstat`);
  }

  /**
   * The milliseconds of work that `window.pageChanges[name](step)` causes, up to the end of the `frames` frames after
   * it. A single reading strays by a few tenths of a millisecond either way, so a figure is the mean of many.
   */
  async work(name: string, step: number, frames = 2): Promise<number> {
    const empties = await this.emptiesOf(frames);
    if (this.following) {
      empties.push(await this.measured(null, 0, frames));
      empties.splice(0, empties.length - KEPT);
    }
    // The mean, as the page's own tasks fall now in an empty change, now in a real one: taken off as the median, they
    // would count against the changes, and on both sides of a comparison alike, which draws its ratio towards 1.
    return (await this.measured(name, step, frames)) - mean(empties);
  }

  /**
   * The milliseconds of work that `window.pageChanges[name](step)` causes, up to the end of the first frame at which
   * `window.pageDone[done]()` holds, with the frames that came and the milliseconds to the last of them. What an empty
   * change costs over as many frames is taken off, from the line through the two spans of frames learned last: a
   * change whose steps run for seconds pays for the frames that would have come without it too.
   */
  async workUntil(
    name: string,
    step: number,
    done: string,
    interval: number,
  ): Promise<{ work: number; frames: number; took: number; due: number }> {
    const spans = [...this.empties.keys()].toSorted((a, b) => a - b);
    if (spans.length < 2) throw new Error("Learn what an empty change costs over two spans of frames first");
    const [short, long] = [spans[0]!, spans.at(-1)!];
    const [few, many] = [mean(this.empties.get(short)!), mean(this.empties.get(long)!)];
    await this.page.evaluate(() => window.pageWork!.settle());
    const start = this.threadTime();
    const ran = await this.page.evaluate(
      (...args) => window.pageWork!.changeUntil(...args),
      name,
      step,
      done,
      interval,
    );
    const time = this.threadTime() - start;
    const empty = few + ((many - few) * (ran.frames - short)) / (long - short);
    return { work: time - empty, ...ran };
  }

  /** Learns what an empty change costs now, as the page stands, in place of what it learned before. */
  async learnEmpty(frames = 2): Promise<void> {
    this.empties.delete(frames);
    await this.emptiesOf(frames);
  }

  private async emptiesOf(frames: number): Promise<number[]> {
    let empties = this.empties.get(frames);
    if (!empties) {
      empties = [];
      for (let change = 0; change < LEARNED; change++) empties.push(await this.measured(null, 0, frames));
      this.empties.set(frames, empties);
    }
    return empties;
  }

  private async measured(name: string | null, step: number, frames: number): Promise<number> {
    await this.page.evaluate(() => window.pageWork!.settle());
    const start = this.threadTime();
    await this.page.evaluate((...args) => window.pageWork!.change(...args), name, step, frames);
    return this.threadTime() - start;
  }

  /**
   * The milliseconds that the page's thread has run. While it runs, the kernel brings the figure up to date only at its
   * ticks, so a reading taken then can lag by one; as either end of a change can lag alike, the mean of many is sound.
   */
  threadTime(): number {
    return Number(readFileSync(this.schedstat, "utf8").split(" ")[0]) / 1e6;
  }
}

function mean(figures: number[]): number {
  return figures.reduce((sum, figure) => sum + figure, 0) / figures.length;
}

/** Runs in the page. */
function installInPage(): void {
  if (window.pageWork) return;
  const channel = new MessageChannel();
  let onTask = () => {};
  channel.port1.onmessage = () => onTask();
  // Queued behind the painting of the frame in which it is posted, and behind what that frame's handlers scheduled.
  const task = () =>
    new Promise<void>((resolve) => {
      onTask = resolve;
      channel.port2.postMessage(null);
    });
  const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  window.pageWork = {
    settle: async () => {
      await frame();
      await task();
    },
    change: async (name, step, frames) => {
      if (name !== null) window.pageChanges![name]!(step);
      // The style and layout that the change made due, in its own task, as a player's input would.
      document.documentElement.getBoundingClientRect();
      for (let shown = 0; shown < frames; shown++) await frame();
      await task();
    },
    changeUntil: async (name, step, done, interval) => {
      const start = performance.now();
      window.pageChanges![name]!(step);
      document.documentElement.getBoundingClientRect();
      // Each gap between frames stands for the frames that the display's rate would have painted in it.
      let [frames, due, before] = [0, 0, start];
      for (let ended = false; !ended;) {
        const at = await new Promise<number>((resolve) => requestAnimationFrame(resolve));
        ended = window.pageDone![done]!();
        frames++;
        due += Math.max(1, Math.round((at - before) / interval));
        before = at;
      }
      const took = before - start;
      await task();
      return { frames, took, due };
    },
  };
}
