import { expect, test } from "vitest";
import type { RunPhase } from "../../bridge";
import type { Job, Launcher } from "../../stores";
import { makeStatus } from "../../testing/launcher";
import { launchState } from "./launchState";

interface Situation {
  phase?: RunPhase;
  job?: string;
  signedIn?: boolean;
  restoring?: boolean;
  recent?: boolean;
}

function situation({ phase, job, signedIn = true, restoring = false, recent = false }: Situation) {
  const jobs = job ? [{ key: job, state: "working", instanceId: "one" } as Job] : [];
  const launcher = {
    statuses: phase ? { one: makeStatus({ phase }) } : {},
    jobs,
    auth: { account: signedIn ? {} : null, restoring, switching: null },
  } as unknown as Launcher;
  return launchState(launcher, "one", recent ? "world" : undefined);
}

test.each<[string, string, boolean, Situation]>([
  ["before the first status", "Play", false, {}],
  ["a press that has started a launch", "Starting…", true, { job: "launch:one" }],
  ["a preparing game", "Starting…", true, { phase: "preparing" }],
  ["a starting game", "Starting…", true, { phase: "starting" }],
  ["a running game", "Stop", false, { phase: "running" }],
  ["a stop on its way", "Stopping…", true, { phase: "running", job: "stop:one" }],
  ["a stopping game", "Stopping…", true, { phase: "stopping" }],
  ["a content install", "Play", true, { phase: "idle", job: "install:one:mod" }],
  ["no account", "Sign in", false, { signedIn: false }],
  ["a saved account being restored", "Play", false, { signedIn: false, restoring: true }],
  ["no account while the game runs", "Stop", false, { signedIn: false, phase: "running" }],
  ["a world of a running instance", "Play", false, { recent: true, phase: "running" }],
])("%s reads %s, busy: %s", (_, label, busy, given) => {
  expect(situation(given)).toMatchObject({ label, busy });
});

test("a world of an instance in use cannot be started", () => {
  expect(situation({ recent: true, phase: "running" }).recentBlocked).toBe(true);
  expect(situation({ recent: true, job: "install:one:mod" }).recentBlocked).toBe(true);
  expect(situation({ recent: true }).recentBlocked).toBe(false);
});
