import { describe, expect, test } from "vitest";
import type { Version } from "../../bridge";
import { makeInstance } from "../../testing/launcher";
import {
  defaultTarget,
  lastPlayedTimes,
  playOrder,
  recentPlayTimes,
  rankInstancesForInstall,
  type Examined,
} from "./installTargets";

const version = { id: "v1", version_type: "release", dependencies: [] } as unknown as Version;
const fits = { versions: [version], installed: false };
const noFit = { versions: [], installed: false };
const installed = { versions: [version], installed: true };

const [old, recent, newest] = ["old", "recent", "newest"].map((id) => ({ ...makeInstance(id), name: id }));
const order = playOrder([old!, recent!, newest!], { newest: 30, recent: 20 });

describe("the preselected target", () => {
  test.each<[string, Examined, string | null | undefined]>([
    ["waits for the likelier instance", { recent: fits }, undefined],
    ["skips the newest when nothing fits it", { newest: noFit, recent: fits }, "recent"],
    ["skips one that already has the project", { newest: installed, recent: fits }, "recent"],
    ["falls back to the first shown instance without it", { newest: installed, recent: noFit, old: noFit }, "recent"],
    ["is none when every instance has it", { newest: installed, recent: installed, old: installed }, null],
  ])("%s", (_, examined, target) => {
    expect(defaultTarget(order, examined)).toBe(target);
  });
});

test("instances are shown fitting first, unexamined next, and installed last, each in play order", () => {
  expect(order.map(({ id }) => id)).toEqual(["newest", "recent", "old"]);
  const shown = rankInstancesForInstall(order, { newest: installed, old: fits });
  expect(shown.map(({ id }) => id)).toEqual(["old", "recent", "newest"]);
});

test("a recent play newer than the program's record decides", () => {
  const entries = [{ instance_id: "old", last_played: new Date(5000).toISOString() }] as never;
  expect(lastPlayedTimes(recentPlayTimes(entries), { old: 1000, recent: 2000 })).toEqual({ old: 5000, recent: 2000 });
});
