import { beforeEach, expect, test, vi } from "vitest";

/** The state of the start is the module's own, so each test takes a fresh one. */
async function freshStart() {
  vi.resetModules();
  return import("./afterStartup");
}

/** Resolves once a frame has been painted and the tasks that it queued have run. */
function framePainted(): Promise<void> {
  return new Promise((resolve) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        setTimeout(resolve);
      };
      channel.port2.postMessage(null);
    }),
  );
}

beforeEach(() => {
  document.body.innerHTML = '<div id="startup-screen"></div><div id="root"></div>';
});

test("work waits for the start-up screen to go and for every hold, then for a painted frame", async () => {
  const { afterStartup, holdStartup, startupScreenGone } = await freshStart();
  const ran: string[] = [];
  afterStartup(() => ran.push("first"));
  const withdraw = afterStartup(() => ran.push("withdrawn"));
  const releaseTiles = holdStartup();
  const releaseOther = holdStartup();

  document.getElementById("startup-screen")?.remove();
  startupScreenGone();
  await framePainted();
  releaseTiles();
  // Releasing twice frees no other hold.
  releaseTiles();
  await framePainted();
  expect(ran).toEqual([]);

  withdraw();
  releaseOther();
  await vi.waitFor(() => expect(ran).toEqual(["first"]));
  // Once the start is over, work runs there and then.
  afterStartup(() => ran.push("later"));
  expect(ran).toEqual(["first", "later"]);
});

test("while the start-up screen stands, released holds do not end the start", async () => {
  const { afterStartup, holdStartup } = await freshStart();
  const work = vi.fn();
  afterStartup(work);
  holdStartup()();
  await framePainted();
  await framePainted();
  expect(work).not.toHaveBeenCalled();
});

test("a page without a start-up screen runs the work after its next frame", async () => {
  document.body.innerHTML = '<div id="root"></div>';
  const { afterStartup } = await freshStart();
  const work = vi.fn();
  afterStartup(work);
  expect(work).not.toHaveBeenCalled();
  await vi.waitFor(() => expect(work).toHaveBeenCalledOnce());
});
