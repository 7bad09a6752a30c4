import { describe, expect, test } from "vitest";
import type { Settings, UpdatePhase, UpdateStatus } from "../../bridge";
import { changesUpdatePreferences, updateChannelOptions, updatePanelView } from "./updatePanel";

const STATUS: UpdateStatus = {
  revision: 3,
  currentVersion: "0.1.5",
  channel: "preview",
  phase: "current",
  version: "0.2.0",
  notes: null,
  downloaded: 0,
  total: null,
  error: null,
};

describe("the update panel", () => {
  test.for<[UpdatePhase, string, boolean, string | null]>([
    ["disabled", "Automatic updates are not enabled for this development build.", false, null],
    ["current", "You’re up to date.", true, null],
    ["available", "Project Velmor 0.2.0 is available to download.", true, "download"],
    ["checking", "Checking for updates…", false, null],
    ["downloading", "Downloading Project Velmor 0.2.0…", false, null],
    ["ready", "Project Velmor 0.2.0 is ready to install.", false, "install"],
    ["installing", "Installing the update and restarting…", false, null],
    ["error", "Couldn’t get the latest update. We’ll try again automatically.", true, "retry"],
  ])("in phase %s", ([phase, statusLine, canCheck, action]) => {
    expect(updatePanelView({ ...STATUS, phase }, true, undefined)).toMatchObject({ statusLine, canCheck, action });
  });

  test("says why a restart waits only while an update is ready, and nothing before a status or outside the app", () => {
    const reason = "Close Minecraft in Alpha to restart and update.";
    expect(updatePanelView({ ...STATUS, phase: "ready" }, true, reason).blockReason).toBe(reason);
    expect(updatePanelView({ ...STATUS, phase: "available" }, true, reason).blockReason).toBeNull();
    expect(updatePanelView(null, true, reason)).toMatchObject({
      statusLine: "Loading update status…",
      canCheck: false,
    });
    expect(updatePanelView(STATUS, false, reason)).toMatchObject({
      statusLine: "Updates are available in the desktop app.",
      canCheck: false,
      action: null,
    });
  });
});

test("the development channel is offered to an account with access, and kept while it is saved", () => {
  const values = (options: ReturnType<typeof updateChannelOptions>) =>
    options.map(({ value, disabled }) => `${value}${disabled ? " (disabled)" : ""}`);
  expect(values(updateChannelOptions("preview", false))).toEqual(["stable (disabled)", "preview"]);
  expect(values(updateChannelOptions("preview", true))).toEqual(["stable (disabled)", "preview", "development"]);
  expect(values(updateChannelOptions("development", false))).toEqual([
    "stable (disabled)",
    "preview",
    "development (disabled)",
  ]);
});

test("only the channel and the download switch start the update afresh", () => {
  const saved = { updateChannel: "preview", automaticUpdateDownloads: true, memoryMaxMb: 2048 } as unknown as Settings;
  expect(changesUpdatePreferences(saved, { ...saved, memoryMaxMb: 4096 } as Settings)).toBe(false);
  expect(changesUpdatePreferences(saved, { ...saved, updateChannel: "development" })).toBe(true);
  expect(changesUpdatePreferences(saved, { ...saved, automaticUpdateDownloads: false })).toBe(true);
});
