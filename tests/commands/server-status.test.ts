import type { Socket } from "node:net";
import { onTestFinished } from "vitest";

import type { RecentPlay, ServerStatus } from "../../apps/desktop/ui/src/bridge/types/game";
import { createInstance, expect, test, waitFor, writeFiles, type Drive } from "../rig";
import { png } from "../stand-in";
import { gameJar, noteJoins } from "../stand-in/game";
import { GameServer, statusPacket, varInt, type Behaviour } from "../stand-in/game/server";

const PING_TIME_MS = 6000;
const UNAVAILABLE = { available: false, players: null, maximum: null, icon: null, description: null };

const icon = (size: number) => `data:image/png;base64,${png(size, size, () => [1, 2, 3, 255]).toString("base64")}`;

/** A server that a new instance has joined lately. */
async function recentServer(drive: Drive, behaviour: Behaviour) {
  const server = await GameServer.start(behaviour);
  onTestFinished(() => server.close());
  noteJoins(await createInstance(drive), [{ type: "multiplayer", id: server.address }]);
  const play = (await drive.call<RecentPlay[]>("recent_plays")).find(({ target }) => target === server.address);
  return { server, status: () => drive.call<ServerStatus>("server_status", { id: play?.id }) };
}

test("a server is pinged once, in the protocol of the game's version", async ({ drive, sandbox }) => {
  writeFiles(sandbox.dataDir, { "cache/versions/1.21.1/1.21.1.jar": gameJar("1.21.1", 767) });
  const description = { text: "Hello", extra: [{ text: "§aworld", bold: true }] };
  const { server, status } = await recentServer(drive, {
    players: { online: 3, max: 20 },
    description,
    favicon: icon(64),
  });

  const [first, second] = await Promise.all([status(), status()]);
  expect(first).toMatchObject({ available: true, players: 3, maximum: 20, icon: icon(64), description });
  expect(second).toEqual(first);
  expect(server.pings).toEqual([{ protocol: 767, host: "127.0.0.1", port: server.port }]);
});

test("the icon of an older server, its base64 broken into lines, is shown", async ({ drive }) => {
  const [, digits] = icon(64).split(",");
  const lines = digits?.match(/.{1,76}/g) ?? [];
  expect(lines.length).toBeGreaterThan(1);
  for (const breaks of ["\n", "\r\n"]) {
    const { status } = await recentServer(drive, { favicon: `data:image/png;base64,${lines.join(breaks)}${breaks}` });
    expect((await status()).icon, JSON.stringify(breaks)).toBe(icon(64));
  }
});

test("odd values are left out, and an unknown protocol is -1", async ({ drive }) => {
  const { server, status } = await recentServer(drive, { players: { online: -1, max: 2 ** 32 }, favicon: icon(128) });
  expect(await status()).toMatchObject({ ...UNAVAILABLE, available: true });
  expect(server.pings[0]?.protocol).toBe(-1);
});

test("a hostile or absent server is unavailable", async ({ drive }) => {
  const answers = {
    "an endless number": Buffer.alloc(64, 0xff),
    "a huge packet": Buffer.concat([varInt(2 ** 31 - 1), varInt(0), varInt(2 ** 31 - 7)]),
    "a text longer than its packet": Buffer.concat([varInt(9), varInt(0), varInt(2 ** 31 - 1)]),
    "another packet": Buffer.from("\x04\x01\x02{}"),
    "half a packet": statusPacket("{}").subarray(0, -1),
    "no object": statusPacket("[]"),
    "deep nesting": statusPacket(`{"description":${"[".repeat(200_000)}${"]".repeat(200_000)}}`),
  };
  for (const [what, bytes] of Object.entries(answers)) {
    const { status } = await recentServer(drive, (socket: Socket) => socket.end(bytes));
    expect(await status(), what).toMatchObject(UNAVAILABLE);
  }

  const { server, status } = await recentServer(drive, {});
  server.close();
  expect(await status()).toMatchObject(UNAVAILABLE);
});

test("silent and dripping servers run out of time, and a fifth ping waits for that", async ({ drive }) => {
  const stayQuiet = () => {};
  const drip = (socket: Socket) => {
    socket.write(statusPacket(" ".repeat(100_000)).subarray(0, 10));
    const timer = setInterval(() => socket.write(" "), 100);
    socket.on("close", () => clearInterval(timer));
  };
  const slow: Awaited<ReturnType<typeof recentServer>>[] = [];
  for (const behaviour of [stayQuiet, stayQuiet, drip, drip]) slow.push(await recentServer(drive, behaviour));
  const healthy = await recentServer(drive, {});

  const start = performance.now();
  const answers = slow.map(({ status }) => status());
  await waitFor(() => slow.every(({ server }) => server.pings.length > 0));
  expect((await healthy.status()).available).toBe(true);
  expect(performance.now() - start).toBeGreaterThanOrEqual(PING_TIME_MS);
  for (const answer of answers) expect(await answer).toMatchObject(UNAVAILABLE);
});

test("only a recent server with a sound address is pinged", async ({ drive }) => {
  noteJoins(await createInstance(drive), [
    { type: "singleplayer", id: "localhost", lastPlayedTime: "2025-01-02T00:00:00Z" },
    { type: "multiplayer", id: "localhost:0", lastPlayedTime: "2025-01-01T00:00:00Z" },
  ]);
  const [world, server] = await drive.call<RecentPlay[]>("recent_plays");
  expect(await drive.failure("server_status", { id: world?.id })).toBe("Recent server no longer exists");
  expect(await drive.failure("server_status", { id: server?.id })).toBe("Invalid server port");
});
