import { expect, onTestFinished, test, vi } from "vitest";
import page from "../../index.html?raw";
import { reportStartupProgress } from "./startupProgress";

test("the bar never moves backwards, and the page takes over only at the end", () => {
  vi.useFakeTimers();
  onTestFinished(() => void vi.useRealTimers());
  vi.stubGlobal("matchMedia", () => ({ matches: true }));
  document.body.innerHTML = new DOMParser().parseFromString(page, "text/html").body.innerHTML;

  const shown = [0.5, 0.25, -1, 7].map((fraction) => {
    reportStartupProgress(fraction);
    vi.advanceTimersToNextFrame();
    return [
      document.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow"),
      document.getElementById("root")?.getAttributeNames(),
    ];
  });

  const covered = ["50", ["id", "data-starting", "inert"]];
  expect(shown).toEqual([covered, covered, covered, [undefined, ["id"]]]);
});
