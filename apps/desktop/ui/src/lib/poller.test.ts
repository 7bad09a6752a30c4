import { afterEach, beforeEach, expect, onTestFinished, test, vi } from "vitest";
import { deferred, passTime } from "../testing/scriptedProgram";
import { pollRequest, startPoller, type PollWork } from "./poller";

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers().restoreAllMocks());

function poll(work: PollWork) {
  const poller = startPoller(work, 5000);
  onTestFinished(poller.stop);
  return poller;
}

test("waits longer after a failure than after a success", async () => {
  const work = vi.fn<PollWork>().mockResolvedValueOnce(false).mockResolvedValue(true);
  poll(work);
  await passTime(29_999);
  expect(work).toHaveBeenCalledTimes(1);
  await passTime(1 + 5000);
  expect(work).toHaveBeenCalledTimes(3);
});

test("rests while hidden, and runs on return at most once a second", async () => {
  const work = vi.fn<PollWork>().mockResolvedValue(true);
  poll(work);
  const hidden = vi.spyOn(document, "hidden", "get").mockReturnValue(true);
  await passTime(60_000);
  expect(work).toHaveBeenCalledTimes(1);

  hidden.mockReturnValue(false);
  document.dispatchEvent(new Event("visibilitychange"));
  await passTime(500);
  window.dispatchEvent(new Event("focus"));
  expect(work).toHaveBeenCalledTimes(2);
  await passTime(1500);
  window.dispatchEvent(new Event("focus"));
  expect(work).toHaveBeenCalledTimes(3);
});

test("refreshes during a run fold into one, and a stopped poller drops its result", async () => {
  const [first, second] = [deferred<string>(), deferred<string>()];
  const request = vi.fn().mockReturnValueOnce(first.promise).mockReturnValue(second.promise);
  const onAnswer = vi.fn();
  const poller = poll(pollRequest(request, { onAnswer, onFailure: onAnswer }));

  for (let count = 0; count < 3; count++) poller.refresh();
  await first.answer("first");
  poller.stop();
  await second.answer("second");
  await passTime(60_000);

  expect(request).toHaveBeenCalledTimes(2);
  expect(onAnswer.mock.calls).toEqual([["first"]]);
});
