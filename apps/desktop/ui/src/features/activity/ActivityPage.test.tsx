import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { pressWithin } from "../../testing/controls";
import { openApp, press, settle } from "../../testing/app";
import type { LaunchPlan } from "../../bridge";
import { deferred } from "../../testing/scriptedProgram";
import { makeStatus } from "../../testing/launcher";
import type { Job } from "../../stores";
import { activityGroups } from "./activityGroups";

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

const EARLIER = "Minecraft exited with code 1; see the log for details";

test.for([
  {
    told: "the run status tells the same failure",
    reason: "Unable to download client.jar: Download checksum mismatch",
    status: "Unable to download client.jar: Download checksum mismatch",
    groups: ["Instances"],
  },
  // Refused before it began, the launch left the run status as an earlier one had.
  {
    told: "the run status tells an earlier one",
    reason: "Another installation is in progress",
    status: EARLIER,
    groups: ["Tasks", "Instances"],
  },
])("a failed launch is listed once, and the instance page gives the run status's reason ($told)", async (failure) => {
  const program = await openApp("/instances/one", {
    prepare: () => {
      throw failure.reason;
    },
  });
  const status = makeStatus({ revision: 1, phase: "failed", message: failure.status });
  await settle(() => program.emit("launcher-status", { id: "one", status }));
  await press("Play Instance one");
  const alert = screen.getAllByRole("alert").find((element) => element.textContent?.startsWith("Launch failed"));
  expect(alert?.textContent).toBe(`Launch failed${failure.status}`);

  await press("Downloads and activity", "link");
  expect(shownGroups()).toEqual(failure.groups);
  const messages = [...document.querySelectorAll(".activity-list .activity-message")].map((row) => row.textContent);
  expect(messages.toSorted()).toEqual([...new Set([failure.reason, failure.status])].toSorted());
});

test.for([
  { kind: "launch", told: "the same failure", status: "Disk full" },
  { kind: "prepare", told: "the same failure", status: "Disk full" },
  { kind: "prepare", told: "an earlier failure", status: "Offline" },
] as const)("a failed $kind job beside $told in the run status", ({ kind, status }) => {
  const job: Job = { key: `${kind}:one`, kind, title: "One", instanceId: "one", state: "failed", message: "Disk full" };
  const statuses = { one: makeStatus({ revision: 1, phase: "failed", message: status }) };
  const groups = activityGroups({ jobs: [job], instances: [], statuses, packInstalls: { packs: [] } });
  expect(groups.tasks.map(({ kind }) => kind)).toEqual(status === "Disk full" ? [] : [kind]);
});
