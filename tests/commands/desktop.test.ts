import { existsSync, mkdirSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { Agent, get } from "node:http";
import { connect, type Socket } from "node:net";
import { join } from "node:path";

import type { ScreenshotList } from "../../apps/desktop/ui/src/bridge/types/launcher";
import { createInstance, describe, expect, test, waitFor, writeFiles } from "../rig";
import { ProgramEnded } from "../rig/run";
import { Keyring, startSessionBus } from "../rig/session-bus";
import { hosts } from "../stand-in";

test("the desktop's keyring is found once it appears, without a bus at all too", async ({ drive, sandbox }) => {
  expect(await drive.call("desktop_support")).toEqual({ keyring: false, tray: false });
  await startSessionBus(sandbox);
  await drive.restart();
  expect(await drive.call("desktop_support")).toEqual({ keyring: false, tray: false });
  await Keyring.start(sandbox);
  expect(await drive.call("desktop_support")).toEqual({ keyring: true, tray: false });
});

test("settings are saved with their defaults, and a bad value or file is refused", async ({ drive, sandbox }) => {
  expect(await drive.call("launcher_settings")).toMatchObject({ memoryMode: "auto", minimizeOnLaunch: true });
  const saved = await drive.call("save_launcher_settings", { settings: { cacheRetentionDays: null } });
  expect(saved).toMatchObject({ memoryMode: "custom", cacheRetentionDays: null });
  expect(await drive.failure("save_launcher_settings", { settings: { cacheRetentionDays: 15 } })).toBe(
    "Choose a supported retention period",
  );
  expect(await drive.call("launcher_settings")).toEqual(saved);

  const file = join(sandbox.dataDir, "launcher-settings.json");
  const invalid = "Launcher settings are invalid; the original file was preserved";
  writeFileSync(file, "{broken");
  expect(await drive.failure("launcher_settings")).toContain(`${invalid}: `);
  expect(await drive.failure("save_launcher_settings", { settings: {} })).toBe(invalid);
  expect(readFileSync(file, "utf8")).toBe("{broken");
});

test("screenshots are listed, and only an unchanged one goes to the trash", async ({ drive, sandbox }) => {
  const instance = await createInstance(drive, "Shots");
  const linked = await createInstance(drive, "Linked");
  await createInstance(drive, "Without");
  const folder = join(instance.directory, "screenshots");
  writeFiles(folder, { "a.PNG": "first", "b é.webp": "second", "c.gif": "", "folder.png/inner.png": "" });
  writeFileSync(Buffer.concat([Buffer.from(`${folder}/`), Buffer.from([0xff]), Buffer.from(".png")]), "");
  symlinkSync(join(folder, "a.PNG"), join(folder, "link.png"));
  mkdirSync(linked.directory, { recursive: true });
  symlinkSync(folder, join(linked.directory, "screenshots"));

  const { shots, unavailable } = await drive.call<ScreenshotList>("screenshots");
  const [first, second] = shots.toSorted((a, b) => a.size - b.size);
  expect(unavailable).toEqual(["Linked"]);
  expect(shots).toHaveLength(2);
  expect(first).toMatchObject({ instanceName: "Shots", filename: "a.PNG", size: 5, key: "YS5QTkc" });

  writeFiles(folder, { "b é.webp": "overwritten" });
  expect(await drive.failure("delete_screenshot", second)).toContain("This screenshot has changed");
  expect(existsSync(join(folder, "b é.webp"))).toBe(true);

  await drive.call("delete_screenshot", first);
  await drive.call("delete_screenshot", first);
  expect(readFileSync(join(sandbox.trash, "a.PNG"), "utf8")).toBe("first");
});

test("one embed server gives a page for each video, and nothing else", async ({ drive }) => {
  const [base, again] = await Promise.all([1, 2].map(() => drive.call<string>("youtube_player_base")));
  expect(base).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/youtube\/$/);
  expect(again).toBe(base);

  const page = await fetch(`${base}abc-DEF_123?end=95&other=x&start=30`);
  expect(page.headers.get("content-security-policy")).toContain(`frame-src https://${hosts.video_embeds}/embed/;`);
  expect(await page.text()).toContain(
    `src="https://${hosts.video_embeds}/embed/abc-DEF_123?playsinline=1&amp;` +
      `widget_referrer=https%3A%2F%2Fdar.uradorediviro.vezezide&amp;start=30&amp;end=95"`,
  );

  const statuses = {
    "HEAD abc-DEF_123": 200,
    "POST abc-DEF_123": 405,
    "GET abc-DEF_12": 404,
    "GET abc-DEF_12%22": 404,
    "GET ../other": 404,
    "GET abc-DEF_123?start=-1": 400,
    "GET abc-DEF_123?start=1&start=2": 400,
  };
  for (const [request, status] of Object.entries(statuses)) {
    const [method, path] = request.split(" ");
    expect((await fetch(`${base}${path}`, { method })).status, request).toBe(status);
  }
});

const openDescriptors = (pid: number) => readdirSync(`/proc/${pid}/fd`).length;

/** A client that would keep its connection for another page, and hangs up after the first. */
async function visitAndHangUp(url: string): Promise<void> {
  const agent = new Agent({ keepAlive: true });
  try {
    await new Promise((resolve, reject) => {
      get(url, { agent }, (response) => response.resume().on("end", resolve)).on("error", reject);
    });
  } finally {
    agent.destroy();
  }
}

/** A client that connects and never asks for anything. */
function silentClient(base: string): Promise<Socket> {
  const { hostname, port } = new URL(base);
  return new Promise((resolve, reject) => {
    const socket = connect(Number(port), hostname, () => resolve(socket)).on("error", reject);
    socket.resume();
  });
}

test("clients of the embed server that hang up leave no descriptor behind", async ({ drive }) => {
  const page = `${await drive.call<string>("youtube_player_base")}abcdefghijk`;
  await visitAndHangUp(page);
  const before = openDescriptors(drive.pid);
  for (let wave = 0; wave < 50; wave++) await Promise.all([...Array(8)].map(() => visitAndHangUp(page)));
  await waitFor(() => openDescriptors(drive.pid) <= before, `the descriptors to come back to ${before}`);
});

test("a client that never asks is let go once the embed server holds enough of them", async ({ drive }) => {
  const base = await drive.call<string>("youtube_player_base");
  const first = await silentClient(base);
  const later: Socket[] = [];
  try {
    while (!first.readableEnded) {
      if (later.length === 500) throw new Error("the first silent client was never let go");
      later.push(await silentClient(base));
    }
    // Only once the server is full, which takes far more clients than a window opens.
    expect(later.length).toBeGreaterThanOrEqual(16);
    expect((await fetch(`${base}abcdefghijk`)).status).toBe(200);
  } finally {
    for (const socket of [first, ...later]) socket.destroy();
  }
});

test("only https addresses are opened", async ({ drive }) => {
  for (const url of ["http://example.test/", "file:///etc/passwd", "mailto:a@example.test"]) {
    expect(await drive.failure("plugin:opener|open_url", { url })).toBe(`Not allowed to open url ${url}`);
  }
  await drive.call("plugin:opener|open_url", { url: "https://example.test/" });
  await expect.poll(() => drive.stderr.match(/open url .*/g)).toEqual(["open url https://example.test/"]);
});

test("a termination signal ends the program while a call waits on a silent server", async ({ drive, standIn }) => {
  standIn.faults.stall(hosts.modrinth_api);
  const waiting = drive.call("modrinth_categories");
  await waitFor(() => standIn.requests(hosts.modrinth_api).length > 0, "the request");
  expect(await drive.kill("SIGTERM")).toMatchObject({ code: 0 });
  await expect(waiting).rejects.toBeInstanceOf(ProgramEnded);
});

describe("a call is answered in one line of JSON", () => {
  const nested = (depth: number) => "[".repeat(depth) + "]".repeat(depth);
  const call = (id: string | Buffer) =>
    Buffer.concat([
      Buffer.from(`{"id":`),
      Buffer.from(id),
      Buffer.from(`,"command":"curseforge_available","args":{}}`),
    ]);

  test("under an id as deep as a call may hold, as it came", async ({ drive }) => {
    expect(await drive.sendLine(call(nested(127)))).toEqual({ id: JSON.parse(nested(127)), ok: true });
  });

  test.for([
    { what: "an id one level too deep", line: call(nested(128)), error: "recursion limit exceeded" },
    { what: "an id far too deep", line: call(nested(100_000)), error: "recursion limit exceeded" },
    {
      what: "an id of objects and lists too deep",
      line: call(`${'[{"a":'.repeat(64)}null${"}]".repeat(64)}`),
      error: "recursion limit exceeded",
    },
    {
      what: "an id with bytes that are no UTF-8",
      line: call(Buffer.from([0x22, 0x61, 0xff, 0x22])),
      error: "invalid unicode code point",
    },
    { what: "an id cut short", line: Buffer.from(`{"id":"cut short`), error: "EOF while parsing a string" },
  ])("under a null id, for $what", async ({ line, error }, { drive }) => {
    expect(await drive.sendLine(line)).toEqual({
      id: null,
      error: expect.stringMatching(new RegExp(`^Invalid call: ${error} at line 1 column \\d+$`)),
    });
    // The program reads on.
    expect(await drive.call("curseforge_available")).toBe(true);
  });
});
