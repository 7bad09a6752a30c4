/** Small tools for waiting. */

/** For `catch`, where a failure changes nothing for the player. */
export function ignoreFailure(): undefined {
  return undefined;
}

/** Settles after the time, or as soon as the signal aborts. */
export function waitOrAbort(milliseconds: number, signal: AbortSignal): Promise<void> {
  if (signal.aborted) return Promise.resolve();
  return new Promise((resolve) => {
    const finish = () => {
      clearTimeout(timer);
      signal.removeEventListener("abort", finish);
      resolve();
    };
    const timer = setTimeout(finish, milliseconds);
    signal.addEventListener("abort", finish);
  });
}
