/** Waiting for conditions. The deadline is only there to explain a hang, so it suits a heavily loaded machine. */
import { setTimeout as sleep } from "node:timers/promises";

const PATIENCE_MS = 60_000;

type Falsy = false | 0 | "" | null | undefined;

/** Polls `probe` until it gives something truthy, and returns that. An exception ends the wait. */
export async function waitFor<T>(
  probe: () => T | Falsy | Promise<T | Falsy>,
  what = probe.toString(),
  patienceMs = PATIENCE_MS,
): Promise<T> {
  const deadline = performance.now() + patienceMs;
  for (let pause = 2; ; pause = Math.min(pause * 2, 50)) {
    const value = await probe();
    if (value) return value;
    if (performance.now() > deadline) throw new Error(`Gave up waiting for ${what}`);
    await sleep(pause);
  }
}
