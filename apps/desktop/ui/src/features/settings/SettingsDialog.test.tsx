import { fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, test } from "vitest";
import { openApp, press, settle } from "../../testing/app";
import { choose, pick, stubLayoutParts } from "../../testing/controls";
import type { Settings, StorageReport } from "../../bridge";
import { deferred } from "../../testing/scriptedProgram";
import { makeSession } from "../../testing/launcher";
import { DEFAULT_SETTINGS, withJavaOverride } from "./launcherSettings";
import { forgetStorageReport } from "./StoragePanel";

beforeEach(() => {
  stubLayoutParts();
  forgetStorageReport();
});

const advice = {
  total: 16384,
  ceiling: 12288,
  minimum: 1024,
  maximum: 4096,
  requested: 4096,
  comfortableLimit: 12288,
  packRecommendation: false,
};

function report(instances: number, fields: Partial<StorageReport> = {}): StorageReport {
  return {
    root: "/data/velmor",
    totalBytes: 3 * 1024 ** 3,
    availableBytes: 50 * 1024 ** 3,
    sharedSavingsBytes: 512 * 1024 ** 2,
    categories: { Instances: 2 * 1024 ** 3, Cache: 1024 ** 3 },
    instances: Array.from({ length: instances }, (_, index) => ({
      id: `i${index}`,
      name: `World ${index}`,
      privateBytes: 1024 ** 2,
      sharedBytes: 2048,
    })),
    archives: { candidates: ["a.zip"], bytes: 10 * 1024 ** 2 },
    mods: { candidates: ["x.jar", "y.jar"], bytes: 3 * 1024 ** 2 },
    leftovers: [],
    unreadable: [],
    cleanupPaused: false,
    ...fields,
  };
}

async function openSettings(script: Parameters<typeof openApp>[1] = {}) {
  const program = await openApp("/", {
    launcher_settings: () => DEFAULT_SETTINGS,
    save_launcher_settings: ({ settings }) => settings,
    memory_advice: () => advice,
    cached_storage_usage: () => null,
    storage_usage: () => report(7),
    ...script,
  });
  await press("Launcher settings");
  return program;
}

const dialog = () => within(screen.getByRole("dialog", { name: "Settings" }));

test("every kind of setting applies, and a reset or a discard puts the saved record back", async () => {
  const program = await openSettings();
  await pick("When Minecraft starts", "Keep open");
  expect(dialog().getByRole("switch", { name: "Restore launcher when Minecraft exits" })).toHaveProperty(
    "ariaDisabled",
    "true",
  );
  await choose("Automatically clean up", "Never");
  await press("Advanced JVM arguments");
  fireEvent.change(dialog().getByRole("textbox", { name: "Additional JVM arguments" }), {
    target: { value: "-Dfoo=1\n\n" },
  });
  await pick("Java runtime", "Custom");
  fireEvent.change(dialog().getByRole("textbox", { name: "Java 21 executable" }), { target: { value: "/java21" } });
  await settle();
  await press("Apply changes");
  expect(program.calls("save_launcher_settings").at(-1)?.settings).toEqual({
    ...DEFAULT_SETTINGS,
    minimizeOnLaunch: false,
    cacheRetentionDays: null,
    jvmArgs: ["-Dfoo=1"],
    javaOverrides: { "21": "/java21" },
  } satisfies Settings);
  expect(dialog().getByText("Changes saved.")).toBeTruthy();

  await choose("Automatically clean up", "Immediately");
  await press("Reset changes");
  expect(dialog().getByRole("combobox", { name: "Automatically clean up" }).textContent).toContain("Never");

  await choose("Automatically clean up", "After 7 days");
  await press("Close settings");
  expect(screen.getByRole("alertdialog", { name: "Discard unsaved changes?" })).toBeTruthy();
  await press("Discard changes");
  expect(screen.queryByRole("dialog", { name: "Settings" })).toBeNull();
  expect(program.calls("save_launcher_settings")).toHaveLength(1);
});

test("a failed save keeps every edit, and a search narrows the sections", async () => {
  await openSettings({
    save_launcher_settings: () => {
      throw "The settings file is read-only.";
    },
  });
  await pick("When Minecraft starts", "Keep open");
  await press("Apply changes");
  expect(dialog().getByRole("alert").textContent).toBe("The settings file is read-only.");
  expect(dialog().getByText("Unsaved changes")).toBeTruthy();

  fireEvent.change(dialog().getByRole("searchbox", { name: "Search settings" }), { target: { value: "ram" } });
  await settle();
  const sections = within(dialog().getByRole("navigation", { name: "Settings sections" }));
  expect(sections.getAllByRole("button").map(({ textContent }) => textContent)).toEqual(["Memory"]);
  fireEvent.change(dialog().getByRole("searchbox", { name: "Search settings" }), { target: { value: "nothing" } });
  await settle();
  expect(dialog().getByText("No settings match “nothing”.")).toBeTruthy();
});

test("privacy alone goes to the friends service, and no settings are saved for it", async () => {
  let privacy = { visible: true, requests: true };
  const snapshot = () => ({
    privacy,
    availability: null,
    friends: [],
    incoming: [],
    outgoing: [],
    blocked: [],
    online: 1,
  });
  const program = await openSettings({
    social_snapshot: snapshot,
    social_change: ({ action }) => {
      if (action.type === "privacy") privacy = { visible: action.visible, requests: action.requests };
      return null;
    },
  });
  fireEvent.click(dialog().getByRole("switch", { name: "Appear online" }));
  await settle();
  expect(dialog().getByText("Unsaved changes")).toBeTruthy();
  await press("Apply changes");
  expect(program.calls("social_change").at(-1)).toEqual({
    account: "a",
    action: { type: "privacy", visible: false, requests: true },
  });
  expect(program.calls("save_launcher_settings")).toEqual([]);
  expect(dialog().getByText("Changes saved.")).toBeTruthy();
  expect(dialog().getByRole("switch", { name: "Appear online" }).getAttribute("aria-checked")).toBe("false");
});

test("an override is removed when its field is emptied", () => {
  const overrides = withJavaOverride({ "8": "/java8" }, "17", "/java17");
  expect(overrides).toEqual({ "8": "/java8", "17": "/java17" });
  expect(withJavaOverride(overrides, "17", "")).toEqual({ "8": "/java8" });
});

test("storage shows the stored report, refreshes it, cleans exactly what it showed and pages the instances", async () => {
  const fresh = deferred<StorageReport>();
  const program = await openSettings({
    cached_storage_usage: () => report(6, { totalBytes: 1024 }),
    storage_usage: () => fresh.promise,
    cleanup_storage: () => ({ removedBytes: 3 * 1024 ** 2, removedFiles: 2 }),
  });
  const storage = () => within(dialog().getByRole("region", { name: "Storage usage" }));
  expect(storage().getByText("1 KiB")).toBeTruthy();
  expect(dialog().getByText("Updating usage…")).toBeTruthy();
  expect(dialog().getByRole("button", { name: /^Clear · / })).toHaveProperty("disabled", true);
  await press("Show 1 more element");
  expect(storage().getAllByRole("row")).toHaveLength(7);

  await settle(() => fresh.answer(report(7)));
  expect(storage().getByText("3 GiB")).toBeTruthy();
  expect(storage().getByRole("button", { name: "Show less" })).toBeTruthy();
  await press("Show less");
  await press("Show 2 more elements");

  await press("Clear · 3 MiB");
  const question = screen.getByRole("alertdialog", { name: "Clear unused cached mods?" });
  expect(question.textContent).toContain("Free 3 MiB by removing 2 unused cached mods.");
  await press("Clear mods");
  expect(program.calls("cleanup_storage")).toEqual([{ kind: "mods", candidates: ["x.jar", "y.jar"] }]);
  expect(dialog().getByText("Freed 3 MiB.")).toBeTruthy();
  expect(program.calls("storage_usage").length).toBeGreaterThanOrEqual(2);
});

test("a clean-up that fails says why after the refresh that follows it, until the next try", async () => {
  let refreshed = 0;
  const program = await openSettings({
    storage_usage: () => (refreshed++, report(1)),
    cleanup_storage: () => {
      throw "Could not remove /data/cache/content/x.jar: Permission denied. Check that it may be written";
    },
  });
  await settle();
  await press("Clear · 3 MiB");
  await press("Clear mods");
  expect(program.calls("cleanup_storage")).toHaveLength(1);
  // Some files may have gone before the failure, so the report is measured again, and the failure stays in sight.
  expect(refreshed).toBeGreaterThanOrEqual(2);
  expect(dialog().getByRole("alert").textContent).toContain("Could not remove /data/cache/content/x.jar");
  await press("Try again");
  expect(dialog().queryByRole("alert")).toBeNull();
});

test.for([
  ["clean-up", "Clear · 3 MiB", "Could not remove /data/cache/content/x.jar: Permission denied"],
  ["move to the trash", "Move to Trash", "Could not move /data/games/.velmor-deleting-b to Trash: no trash"],
  ["opening of the folder", "Open folder", "No file manager could open /data/velmor"],
] as const)(
  "a failed %s stays in sight beside a later failed inspection, the newest first",
  async ([, action, why]) => {
    let failing = false;
    const program = await openSettings({
      storage_usage: () => {
        if (failing) throw "The disk is busy.";
        return report(1, { leftovers: [{ path: "/data/games/.velmor-deleting-b", kind: "deleted", bytes: 2048 }] });
      },
      cleanup_storage: () => {
        throw why;
      },
      trash_storage_leftover: () => {
        throw why;
      },
      open_storage_folder: () => {
        throw why;
      },
    });
    await settle();
    const failures = () =>
      [...dialog().getByRole("alert").querySelectorAll(".storage-failures > *")].map((line) => line.textContent);
    await press(action);
    if (action === "Clear · 3 MiB") await press("Clear mods");
    expect(failures()).toEqual([why]);

    failing = true;
    await settle(() => program.emit("download-cache-cleaned", null));
    expect(failures()).toEqual(["The disk is busy.", why]);

    failing = false;
    await press("Try again");
    expect(dialog().queryByRole("alert")).toBeNull();
  },
);

test("a failed inspection keeps the last report with a way to try again", async () => {
  let failing = true;
  await openSettings({
    cached_storage_usage: () => report(1),
    storage_usage: () => {
      if (failing) throw "The disk is busy.";
      return report(2);
    },
  });
  expect(dialog().getByRole("alert").textContent).toContain("The disk is busy.");
  expect(dialog().getByText("World 0")).toBeTruthy();
  failing = false;
  await press("Try again");
  expect(dialog().getByText("World 1")).toBeTruthy();
});

test("privacy waits for a saved account that is still connecting before it asks for a sign-in", async () => {
  const restore = deferred<ReturnType<typeof makeSession>>();
  await openSettings({ account_state: () => makeSession(), account: () => restore.promise });
  expect(dialog().getByText("Loading privacy settings…")).toBeTruthy();
  await restore.answer(makeSession());
  expect(dialog().getByText("Sign in to manage privacy.")).toBeTruthy();
});

test("an account is chosen and removed from the settings", async () => {
  const program = await openSettings({
    select_account: () => makeSession("b"),
    remove_account: () => makeSession("a"),
  });
  const accounts = within(dialog().getByRole("list", { name: "Minecraft accounts" }));
  expect(accounts.getByRole("button", { name: "a" }).getAttribute("aria-pressed")).toBe("true");
  await press("Remove c");
  await press("Remove account");
  expect(program.calls("remove_account")).toEqual([{ uuid: "c" }]);
});

test("a sign-in that failed to connect or to be saved can be tried again from the settings", async () => {
  let failing = true;
  const unsaved = { ...makeSession("a"), remembered: false, notice: "The system keyring is locked." };
  const program = await openSettings({
    account_state: () => (failing ? { ...makeSession("a"), account: null } : makeSession("a")),
    account: () => {
      if (failing) throw { kind: "other", message: "The account service refused.", retry_after_seconds: null };
      return unsaved;
    },
    remember_account: () => makeSession("a"),
  });
  await press("Retry connection");
  expect(dialog().getByRole("alert").textContent).toContain("The account service refused.");
  const account = () =>
    within(dialog().getByRole("list", { name: "Minecraft accounts" })).getByRole("button", { name: "a" });
  expect(account().getAttribute("aria-pressed")).toBe("false");
  failing = false;
  await press("Retry connection");
  expect(program.calls("account")).toHaveLength(3);
  expect(account().getAttribute("aria-pressed")).toBe("true");
  expect(dialog().getByText("The system keyring is locked.")).toBeTruthy();
  await press("Retry saving sign-in");
  expect(program.calls("remember_account")).toHaveLength(1);
  expect(dialog().queryByRole("button", { name: "Retry saving sign-in" })).toBeNull();
});

test("a Java picker that cannot open says why", async () => {
  await openSettings({
    "plugin:dialog|open": () => {
      throw "No file chooser is available.";
    },
  });
  fireEvent.click(
    within(dialog().getByRole("radiogroup", { name: "Java runtime" })).getByRole("radio", { name: "Custom" }),
  );
  await press("Browse…");
  expect(dialog().getByRole("alert").textContent).toBe("No file chooser is available.");
});

test("a folder that could not be read is named, with what to do, and a refused move to the trash says why", async () => {
  const unreadable = "/data/games/a/saves/Server world";
  await openSettings({
    storage_usage: () =>
      report(1, {
        unreadable: [unreadable],
        leftovers: [{ path: "/data/games/.velmor-deleting-b", kind: "deleted", bytes: 2048 }],
        mods: { candidates: [], bytes: 0 },
      }),
    trash_storage_leftover: () => {
      throw "Could not move /data/games/.velmor-deleting-b to Trash: no trash";
    },
  });
  const storage = () => within(dialog().getByRole("region", { name: "Storage usage" }));
  await settle();
  expect(storage().getByText(unreadable)).toBeTruthy();
  expect(storage().getByRole("note").textContent).toContain("Make it readable, or move it out of the data folder.");
  expect(dialog().getByText("A folder in the data folder couldn’t be read; see below.")).toBeTruthy();
  const row = storage().getByRole("row", { name: /What is left of a deleted instance/ });
  expect(within(row).getByText("2 KiB")).toBeTruthy();
  await press("Move to Trash");
  expect(dialog().getByRole("alert").textContent).toContain("Could not move /data/games/.velmor-deleting-b to Trash");
});
