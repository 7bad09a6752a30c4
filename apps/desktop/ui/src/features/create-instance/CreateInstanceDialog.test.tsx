import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { fill, openApp, press, pressKey, settle } from "../../testing/app";
import type { Instance } from "../../bridge";
import { deferred } from "../../testing/scriptedProgram";
import { makeInstance } from "../../testing/launcher";

const versions = Object.entries({ "25w01a": "snapshot", "1.21.4": "release", "1.20.1": "release" }).map(
  ([id, kind]) => ({ id, kind, url: "", sha1: "" }),
);

async function openDialog() {
  const program = await openApp("/", { game_versions: () => versions });
  await press("Create an instance");
  return program;
}

test("a failure keeps the draft, and a success opens the new instance's settings", async () => {
  const program = await openDialog();
  program.script.create_instance = () => Promise.reject("The launcher is restarting");
  await fill("Instance name", "   ");
  await press("Create instance");
  await fill("Instance name", " Survival ");
  await press("Create instance");
  expect(screen.getByRole("alert").textContent).toBe("The launcher is restarting");

  const creation = deferred<Instance>();
  program.script.create_instance = () => creation.promise;
  await press("Create instance");
  await pressKey("Escape");
  expect(screen.queryByRole("button", { name: "Creating…" })).not.toBeNull();

  await settle(() => creation.answer(makeInstance("new")));
  expect(program.calls("create_instance")).toEqual(Array(2).fill({ name: "Survival", gameVersion: "1.21.4" }));
  expect(location.hash).toBe("#/instances/new?tab=settings");
  expect(screen.queryByText("Page not found")).toBeNull();
});

test("closing asks only about a changed draft, and the next opening starts afresh", async () => {
  await openDialog();
  await press("Minecraft version", "combobox");
  await press("1.20.1", "option");
  await press("Close dialog");
  await press("Discard changes");

  await press("Create an instance");
  expect(screen.getByRole("combobox").textContent).toBe("1.21.4 (latest release)");
  await press("Close dialog");
  expect(screen.queryByRole("dialog")).toBeNull();
});

test.each([
  ["loading", () => new Promise<never>(() => {}), "Loading versions…", null],
  [
    "failing",
    () => Promise.reject("offline"),
    "Select a version",
    "Version catalog unavailable. Retrying automatically. offline",
  ],
])("while the versions are %s nothing can be created", async (_, game_versions, placeholder, error) => {
  await openApp("/", { game_versions });
  await press("Create an instance");
  await fill("Instance name", "Survival");
  expect(screen.getByRole("combobox").textContent).toContain(placeholder);
  expect(screen.getByRole("button", { name: "Create instance" })).toHaveProperty("disabled", true);
  const alerts = screen.queryAllByRole("alert").map(({ textContent }) => textContent);
  expect(alerts.filter((text) => text !== "")).toEqual(error ? [error] : []);
});
