import { execFileSync } from "node:child_process";
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  readFileSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";

import {
  createInstance,
  describe,
  expect,
  mountedProgram,
  signIn,
  sweep,
  test,
  waitFor,
  type Drive,
  type Sandbox,
} from "../rig";
import { builtProgram } from "../rig/paths";
import { hosts, type StandIn } from "../stand-in";
import { Backend } from "../stand-in/services/accounts";
import { Updates, type Release } from "../stand-in/services/updates";

const OLD_VERSION = "0.1.5";
const NEXT_VERSION = "0.2.0";
const NEXT = readFileSync(builtProgram("velmor-drive-next"));

interface Status {
  revision: number;
  phase: string;
  version: string | null;
  error: string | null;
  downloaded: number;
  total: number | null;
}

/** The next version on the preview channel, unless the test says otherwise. */
function publish(standIn: StandIn, release: Partial<Release> = {}): string {
  return standIn.service(Updates).release({ body: NEXT, version: NEXT_VERSION, notes: "Faster starts", ...release });
}

/** The old program, copied where it may replace itself. */
function installOld(sandbox: Sandbox): string {
  const folder = join(sandbox.home, "app");
  mkdirSync(folder, { recursive: true });
  const program = join(folder, "velmor-drive");
  copyFileSync(builtProgram("velmor-drive"), program);
  chmodSync(program, 0o755);
  return program;
}

/** Starts the old program in a folder that it may not write to. */
function readOnlyLauncher(sandbox: Sandbox, program: string): string {
  const folder = join(sandbox.home, "app");
  return mountedProgram(sandbox, [["--ro-bind", folder, folder]], program);
}

/** Waits until the process runs a program put in place of the one it started as. */
async function restarted(drive: Drive, program: string, before: number): Promise<void> {
  const running = `/proc/${drive.pid}/exe`;
  await waitFor(() => statSync(program).ino !== before && statSync(running).ino === statSync(program).ino, "a restart");
}

const status = (drive: Drive) => drive.call<Status>("launcher_update_status");
const check = (drive: Drive) => drive.call("check_launcher_update", { force: true });
const savedFiles = (sandbox: Sandbox) =>
  ["pending.json", "package.bin"].filter((name) => existsSync(join(sandbox.dataDir, "launcher-update", name)));
const receipt = (sandbox: Sandbox) =>
  JSON.parse(readFileSync(join(sandbox.dataDir, "launcher-update/pending.json"), "utf8"));

test("the old program checks, downloads, verifies, replaces itself and restarts as the new one", async ({
  sandbox,
  standIn,
  newDrive,
}) => {
  const program = installOld(sandbox);
  const drive = newDrive({ program });
  expect(await status(drive)).toMatchObject({ phase: "current", currentVersion: OLD_VERSION, channel: "preview" });
  publish(standIn);

  await check(drive);
  expect(await status(drive)).toMatchObject({ phase: "ready", version: NEXT_VERSION, total: NEXT.length });
  expect(savedFiles(sandbox)).toEqual(["pending.json", "package.bin"]);
  const phases = drive.events<Status>("launcher-update").map(({ phase }) => phase);
  expect(phases.filter((phase) => phase !== "downloading")).toEqual(["checking", "ready"]);
  expect(standIn.requests(`${hosts.updates}/channels/preview/latest.json`)[0]?.header("authorization")).toBeUndefined();

  const before = statSync(program).ino;
  await drive.call("install_launcher_update");
  await restarted(drive, program, before);
  expect(await drive.call("plugin:app|version")).toBe(NEXT_VERSION);
  expect(readFileSync(program).equals(NEXT)).toBe(true);
  expect(statSync(program).mode & 0o777).toBe(0o755);
  expect(savedFiles(sandbox)).toEqual([]);
  expect(await status(drive)).toMatchObject({ phase: "current", currentVersion: NEXT_VERSION });

  const second = newDrive({ program });
  expect((await second.failToStart()).code).toBe(1);
  expect(second.stderr).toContain("Another Project Velmor process is using this data directory");
});

describe("a mishap at any step leaves a program that starts", () => {
  const works = [
    // A kill strikes the flushes and renames of each file written, a full disk its writes.
    { name: "a kill while an update is saved", mishap: "kill", saved: false, steps: 8 },
    { name: "a kill while it is installed", mishap: "kill", saved: true, steps: 8 },
    { name: "a full disk while it is installed", mishap: "full-disk", saved: true, steps: 2 },
  ] as const;

  test.for(works)("$name", async ({ mishap, saved, steps }, { sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    publish(standIn);
    const taken = await sweep(drive, {
      mishap,
      arrange: saved ? () => check(drive) : undefined,
      work: () => (saved ? drive.call("install_launcher_update") : check(drive)),
      check: async ({ struck }) => {
        drive.launch();
        await waitFor(() => drive.windows().includes("main"), "the window");
        const version = await drive.call("plugin:app|version");
        expect(struck ? [OLD_VERSION, NEXT_VERSION] : [NEXT_VERSION]).toContain(version);
      },
    });
    expect(taken).toBeGreaterThanOrEqual(steps);
  });
});

test("an update that cannot be saved can still be installed now", async ({ sandbox, standIn, newDrive }) => {
  const program = installOld(sandbox);
  const drive = newDrive({ program });
  const elsewhere = join(sandbox.root, "elsewhere");
  mkdirSync(elsewhere);
  symlinkSync(elsewhere, join(sandbox.dataDir, "launcher-update"));
  publish(standIn);

  await check(drive);
  const settled = await status(drive);
  expect(settled).toMatchObject({ phase: "ready", version: NEXT_VERSION });
  expect(settled.error).toMatch(
    /^Couldn't save the update for next startup: Symlinks are not allowed in managed paths: .*\. You can still restart to update now\.$/,
  );
  const before = statSync(program).ino;
  await drive.call("install_launcher_update");
  await restarted(drive, program, before);
  expect(await drive.call("plugin:app|version")).toBe(NEXT_VERSION);
});

describe("a saved update", () => {
  test("is installed at the next start before any window opens, and without a second download", async ({
    sandbox,
    standIn,
    newDrive,
  }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    const url = publish(standIn);
    await check(drive);
    await drive.stop();

    const before = statSync(program).ino;
    drive.launch();
    await restarted(drive, program, before);
    expect(await drive.call("plugin:app|version")).toBe(NEXT_VERSION);
    expect(drive.windows()).toEqual(["main"]);
    expect(standIn.requests(url)).toHaveLength(1);
    expect(savedFiles(sandbox)).toEqual([]);
  });

  test("whose install was attempted is not tried again", async ({ sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    publish(standIn);
    await check(drive);
    await drive.stop();
    const saved = receipt(sandbox);
    writeFileSync(join(sandbox.dataDir, "launcher-update/pending.json"), JSON.stringify({ ...saved, attempted: true }));

    await drive.call("plugin:app|version");
    await waitFor(() => drive.windows().includes("main"), "the window");
    expect(standIn.requests(`${hosts.updates}/channels/preview/latest.json`)).toHaveLength(1);
    expect(await drive.call("plugin:app|version")).toBe(OLD_VERSION);
    expect(savedFiles(sandbox)).toEqual(["pending.json", "package.bin"]);
  });

  test("whose install fails at start-up opens the window with the update ready, and is not tried again", async ({
    sandbox,
    standIn,
    newDrive,
  }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program: readOnlyLauncher(sandbox, program) });
    publish(standIn);
    await check(drive);
    await drive.stop();

    await drive.call("plugin:app|version");
    await waitFor(() => drive.windows().includes("main"), "the window");
    const settled = await status(drive);
    expect(settled).toMatchObject({ phase: "ready", version: NEXT_VERSION });
    expect(settled.error).toMatch(/^Couldn't install the launcher update: .*Read-only file system/);
    expect(receipt(sandbox)).toMatchObject({ attempted: true });
    await drive.stop();

    const manifests = standIn.requests(`${hosts.updates}/channels/preview/latest.json`).length;
    await drive.call("plugin:app|version");
    await waitFor(() => drive.windows().includes("main"), "the window");
    expect(standIn.requests(`${hosts.updates}/channels/preview/latest.json`)).toHaveLength(manifests);
    expect(await status(drive)).toMatchObject({ phase: "current" });
    expect(readFileSync(program).equals(readFileSync(builtProgram("velmor-drive")))).toBe(true);
  });

  test("waits no longer than the deadline for a server that never answers, and is tried at the next start", async ({
    sandbox,
    standIn,
    newDrive,
  }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    publish(standIn);
    await check(drive);
    await drive.stop();

    const silence = standIn.faults.stall(`${hosts.updates}/channels/*`);
    drive.launch();
    await silence.reached();
    await waitFor(() => drive.windows().includes("main"), "the window");
    expect(await status(drive)).toMatchObject({
      phase: "error",
      error: "Couldn't check or download the launcher update: The startup update check timed out",
    });
    expect(await drive.call("plugin:app|version")).toBe(OLD_VERSION);
    expect(receipt(sandbox)).toMatchObject({ attempted: false });
    silence.release();
  });

  test.for([
    { name: "nothing newer", offer: undefined },
    { name: "a later release", offer: "0.3.0" },
  ])("is removed when the channel offers $name", async ({ offer }, { sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    publish(standIn);
    await check(drive);
    await drive.stop();
    if (offer) publish(standIn, { version: offer });
    else standIn.service(Updates).manifests.delete("preview");

    await drive.call("plugin:app|version");
    await waitFor(() => drive.windows().includes("main"), "the window");
    expect(await status(drive)).toMatchObject({ phase: "current", version: null });
    expect(savedFiles(sandbox)).toEqual([]);
    expect(await drive.call("plugin:app|version")).toBe(OLD_VERSION);
    if (offer) {
      // The start-up left no check time behind, so the page's first check runs at once.
      await drive.call("check_launcher_update", { force: false });
      expect(await status(drive)).toMatchObject({ phase: "ready", version: offer });
    }
  });

  test("that was tampered with is discarded, and the old program opens", async ({ sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    publish(standIn);
    await check(drive);
    await drive.stop();
    const saved = join(sandbox.dataDir, "launcher-update/package.bin");
    const bytes = readFileSync(saved);
    const middle = bytes.length >> 1;
    bytes[middle] = (bytes[middle] ?? 0) ^ 0xff;
    writeFileSync(saved, bytes);

    await drive.call("plugin:app|version");
    await waitFor(() => drive.windows().includes("main"), "the window");
    expect(await status(drive)).toMatchObject({ phase: "current", version: null });
    expect(drive.stderr).toContain("Discarding invalid saved launcher update: Saved update signature is invalid");
    expect(await drive.call("plugin:app|version")).toBe(OLD_VERSION);
    expect(readFileSync(program).equals(readFileSync(builtProgram("velmor-drive")))).toBe(true);
    expect(savedFiles(sandbox)).toEqual([]);
  });
});

describe("a package that is not what was signed is never installed", () => {
  interface Case {
    name: string;
    release?: Partial<Release>;
    otherKey?: boolean;
    arrange?: (standIn: StandIn, url: string) => void;
    error: string;
  }
  const cases: Case[] = [
    {
      name: "a flipped byte",
      arrange: (standIn, url) => void standIn.faults.corrupt(url),
      error: "Downloaded update signature is invalid: The signature does not match the package",
    },
    {
      name: "another key",
      otherKey: true,
      error: "Downloaded update signature is invalid: The signature was made with another key",
    },
    {
      name: "a wrong signed version",
      release: { signedVersion: "0.3.0" },
      error: "Downloaded update version does not match its signature",
    },
    {
      name: "a redirect to http",
      arrange: (standIn, url) => void standIn.faults.redirect(url, url.replace("https:", "http:")),
      error: "Only https addresses are allowed",
    },
    {
      name: "a package that is not there",
      arrange: (standIn, url) => void standIn.faults.status(url, 404),
      error: "Download request failed with status: 404 Not Found",
    },
    {
      name: "a body shorter than its length",
      arrange: (standIn, url) => void standIn.faults.truncate(url),
      error: "partial file",
    },
  ];

  test.for(cases)("$name", async ({ release, otherKey, arrange, error }, { sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    const key = join(sandbox.root, "other.key");
    if (otherKey) execFileSync("minisign", ["-G", "-W", "-p", join(sandbox.root, "other.pub"), "-s", key]);
    const url = publish(standIn, { ...release, ...(otherKey ? { key } : {}) });
    arrange?.(standIn, url);

    await check(drive);
    const settled = await status(drive);
    expect(settled).toMatchObject({ phase: "error", version: NEXT_VERSION });
    expect(settled.error).toContain("Couldn't check or download the launcher update: ");
    expect(settled.error).toContain(error);
    expect(await drive.failure("install_launcher_update")).toBe("No downloaded update is ready.");
    expect(savedFiles(sandbox)).toEqual([]);
    expect(await drive.call("plugin:app|version")).toBe(OLD_VERSION);
  });
});

describe("an install that must wait refuses with its reason, and a retry works", () => {
  test("while an activity runs", async ({ sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    publish(standIn);
    await check(drive);

    await signIn(drive, standIn);
    const settings = await drive.call<object>("launcher_settings");
    const access = standIn.faults.stall(`${hosts.backend}/api/v1/development/access`);
    const saving = drive.failure("save_launcher_settings", { settings: { ...settings, updateChannel: "development" } });
    await access.reached();
    const refusal = "The launcher is saving launcher settings. Try again when it finishes.";
    expect(await drive.failure("install_launcher_update")).toBe(refusal);
    expect(await status(drive)).toMatchObject({ phase: "ready", error: refusal });
    access.release();
    expect(await saving).toBe("Development access is not available for the selected Minecraft account.");
    expect(await drive.call("launcher_settings")).toMatchObject({ updateChannel: "preview" });

    const before = statSync(program).ino;
    await drive.call("install_launcher_update");
    await restarted(drive, program, before);
    expect(await drive.call("plugin:app|version")).toBe(NEXT_VERSION);
  });

  test("while a game runs", async ({ sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program });
    publish(standIn);
    await check(drive);

    await signIn(drive, standIn);
    const { id } = await createInstance(drive, "Alpha");
    await drive.call("prepare", { id, launch: true });
    expect(await drive.failure("install_launcher_update")).toBe(
      "Close Minecraft in Alpha before restarting to update.",
    );
    await drive.call("stop", { id });
    await drive.poll<{ phase: string }>("status", { id }, ({ phase }) => !["running", "stopping"].includes(phase));

    const before = statSync(program).ino;
    await drive.call("install_launcher_update");
    await restarted(drive, program, before);
    expect(await drive.call("plugin:app|version")).toBe(NEXT_VERSION);
  });

  test("in a folder that is not writable", async ({ sandbox, standIn, newDrive }) => {
    const program = installOld(sandbox);
    const drive = newDrive({ program: readOnlyLauncher(sandbox, program) });
    publish(standIn);
    await check(drive);

    const failure = await drive.failure("install_launcher_update");
    expect(failure).toMatch(/^Couldn't install the launcher update: .*Read-only file system/);
    expect(await status(drive)).toMatchObject({ phase: "ready", error: failure });
    expect(receipt(sandbox)).toMatchObject({ attempted: true });
    await drive.stop();
    expect(readFileSync(program).equals(readFileSync(builtProgram("velmor-drive")))).toBe(true);

    const writable = newDrive({ program });
    await writable.call("plugin:app|version");
    await waitFor(() => writable.windows().includes("main"), "the window");
    await check(writable);
    const before = statSync(program).ino;
    await writable.call("install_launcher_update");
    await restarted(writable, program, before);
    expect(await writable.call("plugin:app|version")).toBe(NEXT_VERSION);
  });
});

test("the development credential goes only to the update host, and only on that channel", async ({
  sandbox,
  standIn,
  newDrive,
}) => {
  const program = installOld(sandbox);
  const drive = newDrive({ program });
  const player = await signIn(drive, standIn);
  standIn.service(Backend).developers.add(player);
  const settings = await drive.call<object>("launcher_settings");
  await drive.call("save_launcher_settings", { settings: { ...settings, updateChannel: "development" } });
  const url = publish(standIn, {
    channel: "development",
    path: `/development/releases/${NEXT_VERSION}/velmor`,
  });
  publish(standIn, { channel: "preview" });

  const mirror = `https://${hosts.github}/velmor/releases/velmor`;
  standIn.faults.redirect(url, mirror, { times: 1 });
  await check(drive);
  expect(await status(drive)).toMatchObject({ phase: "error" });
  await check(drive);
  expect(await status(drive)).toMatchObject({ phase: "ready", version: NEXT_VERSION, channel: "development" });

  const credentials = standIn.requests().filter((request) => request.header("authorization")?.startsWith("Bearer "));
  const issued = standIn.service(Backend).developmentTokens.issued;
  const carriers = credentials.filter((request) =>
    issued.some((token) => request.header("authorization")?.includes(token)),
  );
  expect(new Set(carriers.map(({ host }) => host))).toEqual(new Set([hosts.updates]));
  expect(standIn.requests(mirror)).toHaveLength(1);
  expect(standIn.requests(mirror)[0]?.header("authorization")).toBeUndefined();

  expect(await drive.call("development_access")).toBe(true);
  standIn.service(Backend).developers.delete(player);
  expect(await drive.call("development_access")).toBe(false);
  expect(await status(drive)).toMatchObject({
    phase: "error",
    version: null,
    error: "Development access is not available for the selected Minecraft account.",
  });
  expect(await drive.failure("install_launcher_update")).toBe("Development access is no longer available.");

  await drive.call("save_launcher_settings", { settings: { ...settings, updateChannel: "preview" } });
  expect(await status(drive)).toMatchObject({ phase: "current", version: null, channel: "preview" });
  expect(savedFiles(sandbox)).toEqual([]);
  const seen = standIn.requests().length;
  await check(drive);
  expect(
    standIn
      .requests()
      .slice(seen)
      .filter((request) => request.header("authorization")),
  ).toEqual([]);
});

describe("a check", () => {
  const MANIFEST = `${hosts.updates}/channels/preview/latest.json`;

  test.for([
    { name: "the running version", version: OLD_VERSION, phase: "current", error: null },
    { name: "an older version", version: "0.1.4", phase: "current", error: null },
    { name: "no release", status: 204, phase: "current", error: null },
    {
      name: "a missing manifest",
      status: 404,
      phase: "error",
      error: "Couldn't check or download the launcher update: Could not fetch a valid release JSON from the remote",
    },
  ])(
    "that finds $name settles as $phase",
    async ({ version, status: code, phase, error }, { sandbox, standIn, drive }) => {
      publish(standIn, { version: version ?? NEXT_VERSION });
      if (code) standIn.faults.status(MANIFEST, code);
      await check(drive);
      expect(await status(drive)).toMatchObject({ phase, error, version: null });
      expect(savedFiles(sandbox)).toEqual([]);
    },
  );

  test("is not repeated within its interval unless forced, and not at all once an update is ready", async ({
    standIn,
    drive,
  }) => {
    await drive.call("check_launcher_update", { force: false });
    const revision = (await status(drive)).revision;
    await drive.call("check_launcher_update", { force: false });
    expect((await status(drive)).revision).toBe(revision);

    publish(standIn);
    await check(drive);
    expect(await status(drive)).toMatchObject({ phase: "ready" });
    const manifests = standIn.requests(MANIFEST).length;
    await check(drive);
    expect(standIn.requests(MANIFEST)).toHaveLength(manifests);
  });

  test("without automatic downloads offers the update, which a download then makes ready", async ({
    standIn,
    drive,
  }) => {
    const settings = await drive.call<object>("launcher_settings");
    await drive.call("save_launcher_settings", { settings: { ...settings, automaticUpdateDownloads: false } });
    const url = publish(standIn);
    await check(drive);
    expect(await status(drive)).toMatchObject({ phase: "available", version: NEXT_VERSION, notes: "Faster starts" });
    expect(standIn.requests(url)).toEqual([]);

    await drive.call("download_launcher_update");
    expect(await status(drive)).toMatchObject({ phase: "ready", downloaded: NEXT.length, total: NEXT.length });
    expect(await drive.failure("download_launcher_update")).toBe("No update is available to download");
  });

  test("keeps its preferences while it downloads, but not the other settings", async ({ standIn, drive }) => {
    const settings = await drive.call<{ memoryMaxMb: number }>("launcher_settings");
    const url = publish(standIn);
    const download = standIn.faults.stall(url);
    const checking = check(drive);
    await download.reached();
    expect(
      await drive.failure("save_launcher_settings", { settings: { ...settings, automaticUpdateDownloads: false } }),
    ).toBe("Wait for the update operation to finish before changing its preferences");
    await drive.call("save_launcher_settings", { settings: { ...settings, memoryMaxMb: 3072 } });
    download.release();
    await checking;
    expect(await status(drive)).toMatchObject({ phase: "ready" });
  });
});
