import { describe, expect, test } from "vitest";
import type { SocialSnapshot } from "../../bridge";
import { defaultFaceIndex, lookupStanding, rosterRows } from "./roster";

const snapshot: SocialSnapshot = {
  privacy: { visible: true, requests: true },
  availability: "online",
  online: 3,
  friends: [
    { id: "a", name: "Asleep", online: false, busy: false },
    { id: "b", name: "Builder", online: true, busy: true, playing: { modpack: { name: "Isles", icon_url: null } } },
    { id: "c", name: "Crafter", online: true, busy: false, playing: { modpack: { name: "Isles", icon_url: null } } },
  ],
  incoming: [{ id: "d", name: "Drifter" }],
  outgoing: [{ id: "e", name: "Explorer" }],
  blocked: [{ id: "f", name: "Fisher" }],
};

test("rows go requests, friends online first, sent requests, blocked; a busy friend reads busy even while playing", () => {
  const rows = rosterRows(snapshot, "");
  expect(rows.map(({ name, status, presence }) => [name, status, presence])).toEqual([
    ["Drifter", "Incoming request", undefined],
    ["Builder", "Busy", "busy"],
    ["Crafter", "Playing", "playing"],
    ["Asleep", "Offline", "offline"],
    ["Explorer", "Request sent", undefined],
    ["Fisher", "Blocked", undefined],
  ]);
  expect(rows[2]?.label).toBe("Crafter, Playing Isles");
  expect(rosterRows(snapshot, "craftr").map(({ name }) => name)).toEqual(["Crafter"]);
});

describe("a player found by name", () => {
  test.each([
    ["the own player, with or without hyphens", { id: "0000-00AB" }, "000000ab", false, "You"],
    ["a friend", { id: "c" }, undefined, false, "Friends"],
    ["a blocked player", { id: "f" }, undefined, false, "Blocked"],
    ["one already asked", { id: "e" }, undefined, false, "Pending"],
    ["one asked from this result", { id: "z" }, undefined, true, "Submitted"],
    ["one who asked first", { id: "d" }, undefined, true, "incoming"],
    ["a stranger", { id: "z" }, undefined, false, "add"],
  ])("%s", (_, player, own, submitted, standing) => {
    expect(lookupStanding({ name: "X", ...player }, snapshot, own, submitted)).toBe(standing);
  });
});

test.each([
  ["00000000-0000-0000-0000-000000000000", 0],
  ["00000000-0000-0000-0000-000000000013", 1],
  // 0xffffffff is −1 as a signed chunk, whose remainder must still land within the faces.
  ["ffffffff-0000-0000-0000-000000000000", 17],
  ["80000000000000000000000000000000", ((-(2 ** 31) % 18) + 18) % 18],
])("the default face of %s is %i", (id, face) => expect(defaultFaceIndex(id)).toBe(face));
