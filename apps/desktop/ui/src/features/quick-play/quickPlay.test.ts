import { describe, expect, test } from "vitest";
import type { RecentPlay, ServerStatus } from "../../bridge";
import { makeInstance } from "../../testing/launcher";
import { parseMotd } from "./motd";
import { parseLimit, quickPlayEntries, visibleCount } from "./quickPlayEntries";
import { ServerStatusCache } from "./serverStatus";

describe("a server's message", () => {
  test("a list's first element styles the rest", () => {
    expect(parseMotd([{ text: "Gold ", color: "gold" }, "rush"])).toEqual([
      { text: "Gold ", color: "#ffaa00" },
      { text: "rush", color: "#ffaa00" },
    ]);
  });

  test.for<[string, unknown, object[]]>([
    [
      "colour, bold and reset codes",
      "§aGreen §lBold§rplain",
      [{ text: "Green ", color: "#55ff55" }, { text: "Bold", color: "#55ff55", bold: true }, { text: "plain" }],
    ],
    ["a hex colour", "§x§f§f§0§0§0§0Red", [{ text: "Red", color: "#ff0000" }]],
    ["a cut-short hex colour", "§x§f§fWhite", [{ text: "White", color: "#ffffff" }]],
    ["a section sign at the end", "50§", [{ text: "50§" }]],
    ["control characters", "a\u0007b\nc\u001b", [{ text: "ab\nc" }]],
    [
      "an object's extra, with a reset colour",
      { text: "A", color: "red", italic: true, extra: [{ text: "B", color: "reset" }, { translate: "key.c" }] },
      [{ text: "A", color: "#ff5555", italic: true }, { text: "B" }, { text: "key.c", color: "#ff5555", italic: true }],
    ],
    ["an odd shape", { color: 5, text: 7 }, []],
  ])("%s", ([, description, spans]) => {
    expect(parseMotd(description)).toEqual(spans);
  });

  test("a long or deep message is cut", () => {
    const long = parseMotd("x".repeat(10_000));
    expect(long.map(({ text }) => text).join("")).toHaveLength(2048);

    let nested: unknown = "deep";
    for (let level = 0; level < 20; level++) nested = [nested];
    expect(parseMotd(nested)).toEqual([]);
    let shallow: unknown = "deep";
    for (let level = 0; level < 16; level++) shallow = [shallow];
    expect(parseMotd(shallow)).toEqual([{ text: "deep" }]);
  });

  test("markup stays text", () => {
    expect(parseMotd("<img src=x onerror=alert(1)>")).toEqual([{ text: "<img src=x onerror=alert(1)>" }]);
  });
});

describe("the cards", () => {
  const play = (id: string, fields: Partial<RecentPlay> = {}): RecentPlay => ({
    kind: "singleplayer",
    id,
    instance_id: "one",
    game_version: "1.21.1",
    target: id,
    name: id,
    last_played: "2026-01-01T00:00:00Z",
    icon: null,
    ...fields,
  });

  test("places come first, those of another game version are left out, then every instance", () => {
    const entries = quickPlayEntries(
      [
        play("world"),
        play("server", { kind: "multiplayer", target: "mc.example:25565" }),
        play("old", { game_version: "1.20.1" }),
      ],
      [makeInstance("one"), makeInstance("two")],
      Date.parse("2026-01-01T03:00:00Z"),
    );
    expect(entries.map(({ id }) => id)).toEqual(["recent:world", "recent:server", "one", "two"]);
    expect(entries[1]).toMatchObject({
      badge: "server",
      address: "mc.example:25565",
      recentServerId: "server",
      description: "Instance one (Vanilla)",
      lastPlayedLabel: "3 hours ago",
    });
    expect(entries[0]).toMatchObject({ badge: "singleplayer", recentServerId: undefined, address: undefined });
  });

  test.for<[string | null, number]>([
    ["8", 8],
    ["1", 1],
    ["0", 4],
    ["9", 4],
    ["2.5", 4],
    ["many", 4],
    [null, 4],
  ])("a stored limit of %j counts as %i", ([stored, limit]) => {
    expect(parseLimit(stored)).toBe(limit);
  });

  test.for<[number, 1 | 2, number, object]>([
    [3, 1, 8, { total: 3, minimum: 1, shown: 3 }],
    [1, 1, 4, { total: 1, minimum: 1, shown: 1 }],
    [12, 2, 3, { total: 8, minimum: 2, shown: 4 }],
    [5, 2, 8, { total: 5, minimum: 2, shown: 5 }],
  ])("%i entries in %i columns with a limit of %i", ([entries, columns, limit, count]) => {
    expect(visibleCount(entries, columns, limit)).toEqual(count);
  });
});

test("the status cache keeps the newest answer and gives up the entry stored first", () => {
  const cache = new ServerStatusCache();
  const status = (checked_at: number): ServerStatus => ({
    available: true,
    players: checked_at,
    maximum: null,
    icon: null,
    description: null,
    checked_at,
  });
  cache.offer("a", status(2));
  expect(cache.offer("a", status(1)).checked_at).toBe(2);
  for (let index = 0; index < 63; index++) cache.offer(`s${index}`, status(index));
  cache.offer("a", status(3));
  cache.offer("new", status(4));
  expect(cache.get("a")).toBeUndefined();
  expect(cache.get("s0")?.checked_at).toBe(0);
});
