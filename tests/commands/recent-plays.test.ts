import { readFileSync } from "node:fs";
import { join } from "node:path";

import type { RecentPlay } from "../../apps/desktop/ui/src/bridge/types/game";
import { createInstance, expect, test, writeFiles, type Drive } from "../rig";
import { png } from "../stand-in";
import { noteJoins, type Join } from "../stand-in/game";

const recentPlays = (drive: Drive) => drive.call<RecentPlay[]>("recent_plays");
const targets = async (drive: Drive) => (await recentPlays(drive)).map(({ target }) => target);

function world(id: string, minute = 0): Join {
  return { type: "singleplayer", id, lastPlayedTime: new Date(Date.UTC(2025, 0, 1, 0, minute)).toISOString() };
}

test("the history outlasts the game's note, a restart and a second visit, but not its instance", async ({ drive }) => {
  const instance = await createInstance(drive);
  noteJoins(instance, [{ ...world("Home"), name: "My home", lastPlayedTime: "2025-01-01T02:00:00.123456789+02:00" }]);
  const [home] = await recentPlays(drive);
  expect(home).toEqual({
    kind: "singleplayer",
    id: expect.any(String),
    instance_id: instance.id,
    game_version: "1.21.1",
    target: "Home",
    name: "My home",
    last_played: "2025-01-01T00:00:00.123Z",
    icon: null,
  });

  noteJoins(instance, [world("Mine", 1)]);
  expect(await targets(drive)).toEqual(["Mine", "Home"]);
  await drive.restart();
  noteJoins(instance, [world("Home", 2), world("Mine", 1)]);
  expect(await recentPlays(drive)).toMatchObject([{ id: home?.id, name: "Home" }, { target: "Mine" }]);

  await drive.call("delete_instance", { id: instance.id });
  expect(await targets(drive)).toEqual([]);
});

test("only the newest 64 places that are safe to start into are kept", async ({ drive }) => {
  const unsafe = ["../Other", "..", "--demo", "a\nb", "${auth_access_token}"].map((name) => world(name, 100));
  const worlds = Array.from({ length: 70 }, (_, index) => world(`World ${index}`, index));
  noteJoins(await createInstance(drive), [...unsafe, { type: "realms", id: "42" }, ...worlds]);
  expect(await targets(drive)).toEqual(
    worlds
      .slice(-64)
      .map(({ id }) => id)
      .reverse(),
  );
});

test("a world shows its icon only if it exists and the icon is of the game's kind", async ({ drive }) => {
  const instance = await createInstance(drive);
  const picture = (size: number) => png(size, size, () => [9, 9, 9, 255]);
  writeFiles(instance.directory, {
    "saves/Good/level.dat": "",
    "saves/Good/icon.png": picture(64),
    "saves/Large/level.dat": "",
    "saves/Large/icon.png": picture(128),
    "saves/Gone/icon.png": picture(64),
  });
  noteJoins(instance, [world("Good", 3), world("Large", 2), world("Gone", 1)]);
  const icons = (await recentPlays(drive)).map(({ icon }) => icon);
  expect(icons).toEqual([`data:image/png;base64,${picture(64).toString("base64")}`, null, null]);
});

test("a damaged history is reported and left alone", async ({ drive, sandbox }) => {
  writeFiles(sandbox.dataDir, { "recent-play.json": "{" });
  noteJoins(await createInstance(drive), [world("Home")]);
  expect(await drive.failure("recent_plays")).toMatch(/^Recent play history is invalid; original file preserved/);
  expect(readFileSync(join(sandbox.dataDir, "recent-play.json"), "utf8")).toBe("{");
});
