// Work that the first view does not need waits until that view has been drawn in full, so that it does not compete
// with the start: the start is over once the start-up screen has gone, nothing holds it any more, and the frame after
// that has been painted.

let holds = 0;
let settling = false;
let settled = false;
const waiting = new Set<() => void>();

function isStartupScreenShown(): boolean {
  return document.getElementById("startup-screen") !== null;
}

/** Calls `then` after the next frame has been painted: a frame's callbacks run before its paint, a task they queue after. */
function afterNextPaint(then: () => void): void {
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      then();
    };
    channel.port2.postMessage(null);
  });
}

function settle(): void {
  if (settled || settling || holds > 0 || isStartupScreenShown()) return;
  settling = true;
  afterNextPaint(() => {
    settling = false;
    // Something may have taken hold in the meantime; its release settles again.
    if (holds > 0 || isStartupScreenShown()) return;
    settled = true;
    const due = [...waiting];
    waiting.clear();
    for (const work of due) work();
  });
}

/** Runs `work` once the start is over, at once if it is. Returns the function that withdraws it, as an effect wants it. */
export function afterStartup(work: () => void): () => void {
  if (settled) {
    work();
    return () => {};
  }
  waiting.add(work);
  settle();
  return () => void waiting.delete(work);
}

/** Keeps the start from being over, until the function that it returns has been called, once. */
export function holdStartup(): () => void {
  holds++;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    holds--;
    settle();
  };
}

/** For the start-up screen, when it has gone. */
export function startupScreenGone(): void {
  settle();
}
