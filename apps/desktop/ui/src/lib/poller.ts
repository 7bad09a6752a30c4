/** The page's one way to repeat a request. It rests while the window is hidden and catches up when it returns. */
import { SECOND } from "./time";

/** Resolves to whether it succeeded, and applies its result only while `isActive()`. */
export type PollWork = (isActive: () => boolean) => Promise<boolean>;

export interface Poller {
  /** Runs now, hidden or not. Any number of calls during a run lead to one more run. */
  refresh(): void;
  stop(): void;
}

const MINIMUM_SPACING = SECOND;

/** Calls `listener` when the window gains focus, becomes visible or goes online. Returns the function that stops it. */
export function onWindowReturn(listener: () => void): () => void {
  const whenVisible = () => {
    if (!document.hidden) listener();
  };
  window.addEventListener("focus", whenVisible);
  window.addEventListener("online", whenVisible);
  document.addEventListener("visibilitychange", whenVisible);
  return () => {
    window.removeEventListener("focus", whenVisible);
    window.removeEventListener("online", whenVisible);
    document.removeEventListener("visibilitychange", whenVisible);
  };
}

/** The first run starts at once. */
export function startPoller(work: PollWork, okInterval: number, failInterval = 30 * SECOND): Poller {
  let stopped = false;
  let running = false;
  let again = false;
  let lastStart = -Infinity;
  let timer: ReturnType<typeof setTimeout> | undefined;

  async function run(): Promise<void> {
    if (stopped) return;
    again = running;
    if (running) return;

    clearTimeout(timer);
    running = true;
    lastStart = performance.now();
    const succeeded = await work(() => !stopped).catch(() => false);
    running = false;

    if (again) void run();
    else if (!stopped) timer = setTimeout(runWhenVisible, succeeded ? okInterval : failInterval);
  }

  function runWhenVisible(): void {
    if (!document.hidden) void run();
  }

  const stopListening = onWindowReturn(() => {
    if (!running && performance.now() - lastStart >= MINIMUM_SPACING) void run();
  });
  void run();

  return {
    refresh: () => void run(),
    stop() {
      stopped = true;
      clearTimeout(timer);
      stopListening();
    },
  };
}

interface PollHandlers<Answer> {
  onAnswer(answer: Answer): void;
  onFailure(failure: unknown): void;
}

/** The usual work of a poller: one request whose outcome is applied unless the poller was stopped meanwhile. */
export function pollRequest<Answer>(request: () => Promise<Answer>, handlers: PollHandlers<Answer>): PollWork {
  return async (isActive) => {
    try {
      const answer = await request();
      if (isActive()) handlers.onAnswer(answer);
      return true;
    } catch (failure) {
      if (isActive()) handlers.onFailure(failure);
      return false;
    }
  };
}
