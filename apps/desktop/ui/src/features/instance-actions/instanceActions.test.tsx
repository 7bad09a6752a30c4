import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { pressWithin } from "../../testing/controls";
import { openApp, press, pressKey, settle } from "../../testing/app";
import type { LaunchPlan, UpdateStatus } from "../../bridge";
import { deferred, passTime } from "../../testing/scriptedProgram";
import { makeSession, makeStatus } from "../../testing/launcher";

const plan = {} as LaunchPlan;

test("the play button repairs, launches and stops, and a running game holds back an update", async () => {
  const launching = deferred<LaunchPlan>();
  const update = { revision: 1, channel: "preview", phase: "ready" } as UpdateStatus;
  const program = await openApp("/instances/one", {
    prepare: ({ launch }) => (launch ? launching.promise : plan),
    stop: () => null,
    launcher_update_status: () => update,
  });

  await press("Launch options for Instance one");
  await press("Repair and launch", "menuitem");
  await press("Starting… Instance one");
  expect(program.calls("prepare")).toEqual([
    { id: "one", launch: false },
    { id: "one", launch: true, clickedAt: expect.any(Number) },
  ]);

  const status = makeStatus({ revision: 1, phase: "running" });
  await settle(() => program.emit("launcher-status", { id: "one", status }));
  await settle(() => launching.answer(plan));
  await press("Stop Instance one");
  expect(program.calls("stop")).toEqual([{ id: "one" }]);

  await press("Update ready");
  const description = "Close Minecraft in Instance one to restart and update.";
  expect(screen.getByRole("button", { name: "Restart to update", description })).toHaveProperty("disabled", true);
});

test("without an account the button opens the settings and launches nothing", async () => {
  const program = await openApp("/instances/one", { account_state: () => makeSession(), account: () => makeSession() });
  await press("Sign in Instance one");
  expect(screen.getByLabelText("Launcher settings").getAttribute("aria-pressed")).toBe("true");
  expect(program.calls("prepare")).toEqual([]);
});

test("a running instance cannot be deleted", async () => {
  await openApp("/", { status: () => makeStatus({ phase: "running" }) });
  await pressWithin("Instances", "More actions for Instance one");
  await press("Delete", "menuitem");
  expect(screen.queryByRole("alertdialog")).toBeNull();
});

test("deleting shows a failure, cannot be dismissed while it runs, and empties the library and the group", async () => {
  localStorage.setItem("velmor-instance-groups", JSON.stringify([{ id: "mine", name: "Mine", instances: ["one"] }]));
  const program = await openApp("/", { delete_instance: () => Promise.reject("The folder is in use") });
  await pressWithin("Instances", "More actions for Instance one");
  await press("Delete", "menuitem");
  await press("Delete instance");
  expect(screen.getByRole("alert").textContent).toBe("The folder is in use");

  const deletion = deferred<null>();
  Object.assign(program.script, { delete_instance: () => deletion.promise, instances: () => [] });
  await press("Delete instance");
  await pressKey("Escape");
  expect(screen.queryByRole("alertdialog")).not.toBeNull();

  await settle(() => deletion.answer(null));
  expect(screen.queryByText("Instance one")).toBeNull();
  expect(localStorage.getItem("velmor-instance-groups")).not.toContain("one");
});

test("a deletion that drops the record but keeps part of the folder says so in a toast that outlives the card", async () => {
  const kept =
    "Instance one is deleted, but part of its folder could not be removed and is kept as /games/.velmor-deleting-one, shown in Settings under Storage";
  const program = await openApp("/");
  // The record is gone when the answer comes, so the next poll takes the card, and its dialog, away.
  Object.assign(program.script, { delete_instance: () => Promise.reject(kept), instances: () => [] });
  await pressWithin("Instances", "More actions for Instance one");
  await press("Delete", "menuitem");
  await press("Delete instance");
  await passTime(10_000);
  await settle();

  expect(screen.queryByRole("button", { name: "More actions for Instance one" })).toBeNull();
  expect(screen.queryByRole("alertdialog")).toBeNull();
  expect(screen.getByText("Deleted “Instance one”")).toBeTruthy();
  expect(screen.getByText(kept)).toBeTruthy();
});
