import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { pressWithin } from "../../testing/controls";
import { openApp, press, settle } from "../../testing/app";
import type { LaunchPlan } from "../../bridge";
import { deferred } from "../../testing/scriptedProgram";
import { makeStatus } from "../../testing/launcher";

const shownGroups = () =>
  [...document.querySelectorAll(".activity-list[aria-label]")].map((list) => list.getAttribute("aria-label"));

test("a launch shows once at every stage, and its result can be cleared", async () => {
  const launching = deferred<LaunchPlan>();
  const program = await openApp("/", { prepare: () => launching.promise });
  await pressWithin("Instances", "More actions for Instance one");
  await press("Play", "menuitem");
  await press("Downloads and activity", "link");
  expect(shownGroups()).toEqual(["Tasks"]);

  const progress = { label: "Assets", completed: 3, total: 8, unit: "files" };
  const status = makeStatus({ revision: 1, phase: "preparing", progress });
  await settle(() => program.emit("launcher-status", { id: "one", status }));
  expect(shownGroups()).toEqual(["Instances"]);
  expect(screen.queryByText("Assets · 3 files of 8 files")).not.toBeNull();

  await settle(() => launching.answer({} as LaunchPlan));
  await press("Clear completed");
  expect(shownGroups()).toEqual(["Instances"]);
});
