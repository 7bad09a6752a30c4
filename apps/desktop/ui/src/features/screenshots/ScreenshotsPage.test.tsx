import { screen } from "@testing-library/react";
import { expect, test, vi } from "vitest";
import { openApp, press, pressKey, settle } from "../../testing/app";
import type { ScreenshotEntry, ScreenshotList } from "../../bridge";
import { deferred } from "../../testing/scriptedProgram";

function listing(...names: string[]): ScreenshotList {
  const shots = names.map((filename, index): ScreenshotEntry => ({
    instanceId: "one",
    instanceName: "Instance one",
    filename,
    key: btoa(filename),
    // Newest first, the gallery's own order, is the order of the names.
    modified: 1_700_000_000_000 - index,
    size: 100 + index,
  }));
  return { shots, unavailable: [] };
}

const viewerTitle = () => document.querySelector(".shots-viewer h2")?.textContent;
const address = () => decodeURIComponent(location.hash);

test("the viewer steps by keyboard, and a deletion moves on to the next shot, else the previous", async () => {
  let current = listing("a.png", "b.png", "c.png");
  const program = await openApp("/screenshots", {
    screenshots: () => current,
    delete_screenshot: () => null,
  });
  await press("View b.png from Instance one");
  expect(viewerTitle()).toBe("b");
  expect(document.activeElement).toBe(screen.getByRole("button", { name: "Back to screenshots" }));
  expect(screen.getByLabelText("Screenshot 2 of 3").textContent).toBe("2 / 3");

  await pressKey("ArrowRight");
  expect(viewerTitle()).toBe("c");
  await pressKey("ArrowRight", { shiftKey: true });
  expect(viewerTitle()).toBe("c");

  await press("Delete screenshot");
  expect(screen.getByText("Move “c.png” from Instance one to the trash?")).not.toBeNull();
  await press("Delete");
  expect(program.calls("delete_screenshot")).toEqual([
    { instanceId: "one", key: btoa("c.png"), modified: 1_699_999_999_998, size: 102 },
  ]);
  expect(viewerTitle()).toBe("b");

  // The test window never finishes a step back while its clock is stopped, so the step is made by hand.
  const back = vi.spyOn(history, "back").mockImplementation(() => {
    history.replaceState(null, "", "#/screenshots");
    window.dispatchEvent(new PopStateEvent("popstate"));
  });
  current = listing("a.png", "b.png");
  await pressKey("Escape");
  expect(back).toHaveBeenCalledOnce();
  expect(address()).not.toContain("shot=");
  expect(document.activeElement).toBe(screen.getByRole("button", { name: "View b.png from Instance one" }));
});

test("a listing asked for before a deletion does not bring the deleted shot back", async () => {
  const late = deferred<ScreenshotList>();
  let answer: () => ScreenshotList | Promise<ScreenshotList> = () => listing("a.png", "b.png");
  await openApp("/screenshots", { screenshots: () => answer(), delete_screenshot: () => null });
  answer = () => late.promise;
  await settle(() => window.dispatchEvent(new Event("focus")));

  await press("Delete a.png from Instance one");
  await press("Delete");
  await settle(() => late.answer(listing("a.png", "b.png")));
  expect(screen.queryByRole("button", { name: "View a.png from Instance one" })).toBeNull();
  expect(screen.queryByRole("button", { name: "View b.png from Instance one" })).not.toBeNull();
});

test("a refused deletion keeps the question open with the reason, and a link to a missing shot says so", async () => {
  await openApp(`/screenshots?shot=${encodeURIComponent(`one/${btoa("gone.png")}`)}`, {
    screenshots: () => listing("a.png"),
    delete_screenshot: () => {
      throw "This screenshot has changed. Reopen it before deleting it.";
    },
  });
  expect(screen.getAllByRole("status").map(({ textContent }) => textContent)).toContainEqual(
    expect.stringContaining("Screenshot unavailable"),
  );
  await press("Back to screenshots");
  expect(address()).not.toContain("shot=");

  await press("Delete a.png from Instance one");
  await press("Delete");
  expect(screen.getByRole("alertdialog").textContent).toContain("This screenshot has changed.");
  expect(screen.getByRole("button", { name: "Cancel" })).not.toBeNull();
});
