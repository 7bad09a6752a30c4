import { fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, test } from "vitest";
import { fill, openApp, press, settle } from "../../testing/app";
import { choose, pick, stubLayoutParts } from "../../testing/controls";
import type { Instance, LoaderVersion, MemoryAdvice } from "../../bridge";
import { deferred } from "../../testing/scriptedProgram";
import { makeInstance, makeStatus } from "../../testing/launcher";

beforeEach(stubLayoutParts);

const fabric: Instance = { ...makeInstance("one"), loader: { kind: "fabric", version: "0.16.0" } };
const gameVersions = ["1.21.1", "1.20.1"].map((id) => ({ id, kind: "release", url: "", sha1: "" }));
const advice: MemoryAdvice = {
  total: 16384,
  ceiling: 12288,
  minimum: 1024,
  maximum: 6144,
  requested: 6144,
  comfortableLimit: 10240,
  packRecommendation: false,
};

function openSettings(script: Parameters<typeof openApp>[1] = {}) {
  return openApp("/instances/one?tab=settings", {
    instances: () => [fabric],
    game_versions: () => gameVersions,
    memory_advice: () => advice,
    loader_versions: () => [{ version: "0.16.0", recommended: true, latest: true }],
    save_instance: ({ instance }) => instance,
    ...script,
  });
}

const saveButton = () => screen.getByRole("button", { name: "Save changes" });
const textArea = (name: string) => screen.getByRole("textbox", { name }) as HTMLTextAreaElement;

test("a new loader takes its recommended version once the list is in, and only then can be saved", async () => {
  const forge = deferred<LoaderVersion[]>();
  const program = await openSettings({
    loader_versions: ({ kind }) =>
      kind === "forge" ? forge.promise : [{ version: "0.16.0", recommended: true, latest: true }],
  });
  await choose("Loader", "Forge");
  expect(saveButton()).toHaveProperty("disabled", true);

  await settle(() =>
    forge.answer([
      { version: "52.0.2", recommended: false, latest: true },
      { version: "52.0.1", recommended: true, latest: false },
    ]),
  );
  expect(screen.getByRole("combobox", { name: "Loader version" }).textContent).toContain("52.0.1");
  await press("Save changes");
  expect(program.calls("save_instance").at(-1)?.instance.loader).toEqual({ kind: "forge", version: "52.0.1" });
  expect(screen.queryByText("Unsaved changes")).toBeNull();
});

test("a save rebuilds the argument texts, so that a blank line left at the end leaves nothing unsaved", async () => {
  const program = await openSettings();
  fireEvent.change(textArea("Custom arguments"), { target: { value: " -Dfoo=1 \n\n-Xss4m\n" } });
  await settle();
  expect(screen.getByText("Unsaved changes")).toBeTruthy();
  await press("Save changes");
  expect(program.calls("save_instance").at(-1)?.instance.user_jvm_args).toEqual(["-Dfoo=1", "-Xss4m"]);
  expect(textArea("Custom arguments").value).toBe("-Dfoo=1\n-Xss4m");
  expect(screen.queryByText("Unsaved changes")).toBeNull();
  expect(saveButton()).toHaveProperty("disabled", true);
});

test("an empty required field stops the save at that field, and a custom Java asks for its executable", async () => {
  const program = await openSettings();
  await fill("Name", "  ");
  await pick("Java runtime", "Custom");
  await press("Save changes");
  expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Name" }));
  await fill("Name", "Renamed");
  await press("Save changes");
  expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Java executable" }));
  expect(program.calls("save_instance")).toEqual([]);

  program.script["plugin:dialog|open"] = () => "/opt/java/bin/java";
  fireEvent.click(
    within(screen.getByRole("group", { name: "Java executable" })).getByRole("button", { name: "Browse…" }),
  );
  await settle();
  await press("Save changes");
  expect(program.calls("save_instance").at(-1)?.instance).toMatchObject({
    name: "Renamed",
    java: { mode: "explicit", path: "/opt/java/bin/java" },
  });
});

test("leaving with changes asks, switching tabs does not, and Play saves first", async () => {
  const program = await openSettings({ prepare: () => new Promise(() => {}) });
  await fill("Name", "Changed");
  await press("Logs", "link");
  expect(screen.queryByRole("alertdialog")).toBeNull();
  await press("Project Velmor home", "link");
  expect(screen.getByRole("alertdialog", { name: "Leave without saving?" })).toBeTruthy();
  await press("Keep editing");
  expect(location.hash).toContain("/instances/one");

  await press("Play Instance one");
  expect(program.calls("save_instance").at(-1)?.instance.name).toBe("Changed");
  expect(program.calls("prepare")).toHaveLength(1);
});

test("the memory range follows the advice, and the window override sets and clears its size", async () => {
  const program = await openSettings();
  expect(screen.getByText("6 GiB maximum")).toBeTruthy();
  await pick("Memory allocation", "Custom");
  expect(screen.getByRole("textbox", { name: "Maximum" })).toHaveProperty("value", "6");
  fireEvent.change(screen.getByRole("textbox", { name: "Maximum" }), { target: { value: "11" } });
  fireEvent.blur(screen.getByRole("textbox", { name: "Maximum" }));
  await settle();
  expect(screen.getByText("Leaves less than 6 GiB for the system and other apps.")).toBeTruthy();
  await press("Use 6 GiB suggested");

  fireEvent.click(screen.getByRole("switch", { name: "Override launcher defaults" }));
  await settle();
  await press("Save changes");
  expect(program.calls("save_instance").at(-1)?.instance).toMatchObject({
    memory_mode: "custom",
    memory_min_mb: 1024,
    memory_max_mb: 6144,
    window: { width: 1280, height: 720, fullscreen: false },
  });
  fireEvent.click(screen.getByRole("switch", { name: "Override launcher defaults" }));
  await settle();
  await press("Save changes");
  expect(program.calls("save_instance").at(-1)?.instance.window).toBeNull();
});

test("the save bar says why nothing can be changed while the game runs or stops, and not once it has ended", async () => {
  const program = await openSettings();
  const saveBarStatus = () =>
    within(screen.getByRole("form", { name: "Instance settings" }).querySelector("footer")!)
      .getAllByRole("status")
      .map(({ textContent }) => textContent)
      .join("");
  const steps = [
    ["running", "Stop the game to change these settings."],
    ["stopping", "Minecraft is stopping…"],
    ["exited", ""],
  ] as const;
  for (const [index, [phase, reason]] of steps.entries()) {
    const status = makeStatus({ revision: index + 1, phase });
    await settle(() => program.emit("launcher-status", { id: "one", status }));
    expect(saveBarStatus()).toBe(reason);
    expect(screen.getByRole("textbox", { name: "Name" })).toHaveProperty("disabled", reason !== "");
  }
});
