import { fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, test } from "vitest";
import { openApp, press, settle } from "../../testing/app";
import { stubLayoutParts } from "../../testing/controls";
import type { RecentPlay } from "../../bridge";
import { makeInstance } from "../../testing/launcher";

beforeEach(stubLayoutParts);

const play = (kind: RecentPlay["kind"], name: string, target: string): RecentPlay => ({
  kind,
  id: `${kind}-${target}`,
  instance_id: "a",
  game_version: "1.21.1",
  target,
  name,
  last_played: "2026-01-01T10:00:00Z",
  icon: null,
});

test.each([
  ["a world by its folder", "skyblock_v2", ["Island"]],
  ["a server by its address", "mc.hub", ["Hub"]],
  ["either by its name", "hub", ["Hub"]],
])("the recently played search finds %s", async (_, text, expected) => {
  await openApp("/instances/a", {
    instances: () => [makeInstance("a")],
    recent_plays: () => [play("singleplayer", "Island", "skyblock_v2"), play("multiplayer", "Hub", "mc.hub.test")],
  });
  const recent = within(screen.getByRole("region", { name: "Recently played" }));
  await press("Search recently played");
  fireEvent.change(recent.getByRole("textbox", { name: "Search recently played" }), { target: { value: text } });
  await settle();
  expect(recent.queryAllByRole("article").map((card) => card.getAttribute("aria-label"))).toEqual(expected);
});
