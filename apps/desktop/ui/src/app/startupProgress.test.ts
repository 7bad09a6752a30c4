import { expect, onTestFinished, test, vi } from "vitest";
import page from "../../index.html?raw";
import { reportStartupProgress } from "./startupProgress";

test("the bar never moves backwards, and without motion the page takes over at once at the end", () => {
  vi.stubGlobal("matchMedia", () => ({ matches: true }));
  onTestFinished(() => void vi.unstubAllGlobals());
  document.body.innerHTML = new DOMParser().parseFromString(page, "text/html").body.innerHTML;

  // No frame passes between the reports.
  const shown = [0.5, 0.25, -1, 7].map((fraction) => {
    reportStartupProgress(fraction);
    return [
      document.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow"),
      document.getElementById("root")?.getAttributeNames(),
    ];
  });

  const covered = ["50", ["id", "data-starting", "inert"]];
  expect(shown).toEqual([covered, covered, covered, [undefined, ["id"]]]);
});
