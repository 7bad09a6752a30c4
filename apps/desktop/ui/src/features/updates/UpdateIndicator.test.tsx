import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { openApp, press, settle } from "../../testing/app";
import type { UpdateStatus } from "../../bridge";

const OFFER: UpdateStatus = {
  revision: 1,
  currentVersion: "0.1.5",
  channel: "preview",
  phase: "available",
  version: "0.2.0",
  notes: "Faster starts",
  downloaded: 0,
  total: null,
  error: null,
};

test("the indicator offers the download, follows it, and shows what failed", async () => {
  const program = await openApp("/", {
    launcher_update_status: () => OFFER,
    check_launcher_update: () => null,
    download_launcher_update: () => Promise.reject("Download request failed with status: 404 Not Found"),
  });

  await press("Update available");
  expect(screen.getByText("Version 0.2.0")).not.toBeNull();
  await press("Download update");
  expect(program.calls("download_launcher_update")).toHaveLength(1);
  expect(screen.getByRole("alert").textContent).toBe("Download request failed with status: 404 Not Found");

  await settle(() => program.emit("launcher-update", { ...OFFER, revision: 2, phase: "downloading", downloaded: 5 }));
  const progress = screen.getByRole("progressbar", { name: "Update download progress" });
  expect(progress.hasAttribute("value")).toBe(false);
  expect(screen.getByRole("button", { name: "Downloading…" })).toHaveProperty("disabled", true);

  for (const [revision, phase] of [
    [3, "checking"],
    [4, "error"],
  ] as const) {
    await settle(() => program.emit("launcher-update", { ...OFFER, revision, phase }));
    expect(screen.queryByRole("button", { name: /Update|Restarting/ })).toBeNull();
  }
});
