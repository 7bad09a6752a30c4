import { readdirSync, readFileSync, rmSync, statSync, truncateSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";

import type {
  LiveLogPage,
  LogMessage,
  RecentPlay,
  RunPhase,
  RunStatus,
} from "../../apps/desktop/ui/src/bridge/types/game";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import {
  createInstance,
  describe,
  expect,
  filesContaining,
  listFiles,
  signIn,
  test,
  waitFor,
  type Drive,
} from "../rig";
import { cachePath, isKeptFromJava } from "../rig/installing";
import { hosts, sha1 } from "../stand-in";
import { GAME_READY, gameReport, scriptGame, type GameScript } from "../stand-in/game";
import { GameServices } from "../stand-in/services/accounts";
import { Paste } from "../stand-in/services/paste";

interface LaunchEvent {
  id: string;
  status: RunStatus;
}

const FILE_HOSTS = [hosts.game_metadata, hosts.game_libraries, hosts.game_assets, hosts.java_runtimes];

/** Plays `script` in `instance`, or in a new one; resolves once the game runs. */
async function launch(drive: Drive, script: GameScript = {}, instance?: Instance): Promise<Instance> {
  const chosen = instance ?? (await createInstance(drive));
  scriptGame(chosen.directory, script);
  await drive.call("prepare", { id: chosen.id, launch: true });
  return chosen;
}

const status = (drive: Drive, { id }: Instance) => drive.call<RunStatus>("status", { id });

/** The phases that one run of `instance` went through, each once. */
function phasesOf(drive: Drive, { id }: Instance, session: number): RunPhase[] {
  const phases = drive
    .events<LaunchEvent>("launcher-status")
    .filter((event) => event.id === id && event.status.log_session === session)
    .map(({ status }) => status.phase);
  return phases.filter((phase, index) => phase !== phases[index - 1]);
}

async function finalStatus(drive: Drive, instance: Instance): Promise<RunStatus> {
  const { status } = await drive.waitForEvent<LaunchEvent>(
    "launcher-status",
    (event) => event.id === instance.id && ["stopped", "exited", "failed"].includes(event.status.phase),
  );
  return status;
}

/** Reads the live log as the page does, from the start, until `done` holds of what was read. */
async function readLiveLog(drive: Drive, { id }: Instance, done: (lines: string[]) => boolean): Promise<string[]> {
  let session = 0;
  let next = 0;
  const lines: string[] = [];
  await waitFor(async () => {
    const page = await drive.call<LiveLogPage>("live_log_page", { id, session, offset: next });
    if (page.session !== session) lines.length = 0;
    ({ session, next } = page);
    lines.push(...page.messages.map(({ text }: LogMessage) => text));
    return next === page.total && done(lines);
  }, "the live log");
  return lines;
}

const hasLine = (text: string) => (lines: string[]) => lines.some((line) => line.includes(text));

describe("a game", () => {
  test("runs with a live log until it is stopped, and its play is recorded", async ({ drive, standIn, sandbox }) => {
    await signIn(drive, standIn);
    const instance = await launch(drive, { leakToken: true });
    const lines = await readLiveLog(drive, instance, hasLine(GAME_READY));

    // The game prints log events, which the log shows as the game's own lines.
    expect(lines).toContainEqual(expect.stringMatching(/^\[\d\d:\d\d:\d\d\] \[Render thread\/WARN\]: Missing sound/));
    expect(lines.join("\n")).not.toContain("log4j:Event");
    expect(lines).toContainEqual(expect.stringMatching(/^Minecraft process started \(\d+ ms queued, \d+ ms in native/));
    expect(lines).toContainEqual(expect.stringMatching(/Using <redacted-token>$/));

    // The game got its token, and nobody else: not the command line, the launcher's files or its log.
    const { args } = await gameReport(instance.directory);
    const token = args[args.indexOf("--accessToken") + 1] ?? "";
    expect(standIn.service(GameServices).accessTokens.issued).toContain(token);
    const { pid } = await status(drive, instance);
    expect(readFileSync(`/proc/${pid}/cmdline`, "latin1")).not.toContain(token);
    const launcherFiles = filesContaining(sandbox.dataDir, token).filter((path) =>
      relative(instance.directory, join(sandbox.dataDir, path)).startsWith(".."),
    );
    expect(launcherFiles).toEqual([]);
    expect(JSON.stringify(await status(drive, instance)) + drive.stderr).not.toContain(token);

    // What goes to the public paste service is what the page showed.
    const { log_session } = await status(drive, instance);
    await drive.call("share_log", { id: instance.id, source: { live: { session: log_session } } });
    const [shared] = standIn.service(Paste).logs;
    expect(shared?.content.split("\n")).toEqual(await readLiveLog(drive, instance, () => true));
    expect(shared?.content).not.toContain(token);

    await drive.call("stop", { id: instance.id });
    const end = await finalStatus(drive, instance);
    expect(end).toMatchObject({ phase: "stopped", pid: null, has_played: true });
    expect(phasesOf(drive, instance, end.log_session)).toEqual([
      "preparing",
      "starting",
      "running",
      "stopping",
      "stopped",
    ]);
    expect(await drive.failure("stop", { id: instance.id })).toBe("Instance is not running");

    const plays = await drive.call<RecentPlay[]>("recent_plays");
    expect(plays).toMatchObject([{ kind: "singleplayer", instance_id: instance.id, target: "New World" }]);
    const lastPlayed = await drive.call<Record<string, number>>("instance_last_played");
    expect(lastPlayed[instance.id]).toBeGreaterThan(Date.now() - 600_000);
  });

  test("that printed its token has it kept out of its saved log when that is shared after a restart", async ({
    drive,
    standIn,
  }) => {
    await signIn(drive, standIn);
    const instance = await launch(drive, { leakToken: true, then: "quit" });
    await finalStatus(drive, instance);
    const { args } = await gameReport(instance.directory);
    const token = args[args.indexOf("--accessToken") + 1] ?? "";
    expect(standIn.service(GameServices).accessTokens.issued).toContain(token);

    // The new process never knew the token: only its shape gives it away.
    await drive.restart();
    await drive.call("share_log", { id: instance.id, source: { saved: { name: "latest.log" } } });
    const [shared] = standIn.service(Paste).logs;
    expect(shared?.content).toMatch(/Using <redacted-token>$/m);
    expect(shared?.content).not.toContain(token);
  });

  test("needs an account, and a launch that fails says nothing of a start", async ({ drive }) => {
    const instance = await createInstance(drive);
    for (const clickedAt of [-5, 1.5]) {
      const failure = await drive.failure("prepare", { id: instance.id, launch: true, clickedAt });
      expect(failure).toMatch(/^invalid args `clickedAt` for command `prepare`: /);
    }
    expect(await status(drive, instance)).toMatchObject({ phase: "idle", revision: 0 });

    const refusal = "Sign in before launching Minecraft";
    expect(await drive.failure("prepare", { id: instance.id, launch: true })).toBe(refusal);
    const { phase, message, logs } = await status(drive, instance);
    expect({ phase, message }).toEqual({ phase: "failed", message: refusal });
    expect(logs.map(({ text }) => text)).not.toContainEqual(expect.stringContaining("Minecraft process started"));
  });

  test("starts into a recent world, and tells how long the click took", async ({ drive, standIn }) => {
    await signIn(drive, standIn);
    const instance = await launch(drive, { then: "quit", world: "Island" });
    await finalStatus(drive, instance);
    const [island] = await drive.call<RecentPlay[]>("recent_plays");
    const { log_session } = await status(drive, instance);

    const other = await createInstance(drive, "Other");
    const refusal = "This recent destination no longer belongs to the selected instance/version";
    expect(await drive.failure("prepare", { id: other.id, launch: true, recent: island?.id })).toBe(refusal);
    expect(await status(drive, other)).toMatchObject({ phase: "idle" });

    drive.clearRecord();
    rmSync(join(instance.directory, "stand-in/reported"));
    const args = { id: instance.id, launch: true, recent: island?.id, clickedAt: Date.now() - 1500 };
    await drive.call("prepare", args);
    const report = await gameReport(instance.directory);
    expect(report.args.join(" ")).toContain("--quickPlaySingleplayer Island");
    const lines = await readLiveLog(drive, instance, hasLine("Minecraft process started"));
    expect(lines).toContainEqual(
      expect.stringMatching(/^Minecraft process started \(1[5-9]\d\d ms from Play to request, \d+ ms queued, /),
    );
    await finalStatus(drive, instance);

    const source = { live: { session: log_session } };
    expect(await drive.failure("share_log", { id: instance.id, source })).toBe("The live log session has changed");
  });

  test("sees none of the launcher's own variables, nor options for Java", async ({ drive, standIn }) => {
    Object.assign(drive.env, { JAVA_TOOL_OPTIONS: "-Dleaked=1", CLASSPATH: "/leaked" });
    await signIn(drive, standIn);
    const instance = await launch(drive);
    const { environment } = await gameReport(instance.directory);
    expect(environment).toContain("HOME");
    expect(environment.filter(isKeptFromJava)).toEqual([]);
    await drive.call("stop", { id: instance.id });
    await finalStatus(drive, instance);
  });

  test.for<[string, GameScript, Partial<RunStatus>]>([
    ["a crash", { then: "crash" }, { phase: "failed", exit_code: 255 }],
    ["an instant exit", { exitAtOnce: 0 }, { phase: "exited", exit_code: 0 }],
    ["an instant failure", { exitAtOnce: 3 }, { phase: "failed", exit_code: 3 }],
  ])("ends in its final phase after %s", async ([, script, expected], { drive, standIn }) => {
    await signIn(drive, standIn);
    const instance = await launch(drive, script);
    const end = await finalStatus(drive, instance);
    expect(end).toMatchObject({ ...expected, pid: null });

    // A stop that comes too late changes nothing, and the instance can be played again.
    expect(await drive.failure("stop", { id: instance.id })).toMatch(
      /^(Instance is not running|Game has already exited)$/,
    );
    expect(await status(drive, instance)).toMatchObject({ phase: expected.phase, revision: end.revision });
    drive.clearRecord();
    await launch(drive, { exitAtOnce: 0 }, instance);
    expect(await finalStatus(drive, instance)).toMatchObject({ log_session: end.log_session + 1 });
  });

  test("that ignores the request to end is still stopped", async ({ drive, standIn }) => {
    await signIn(drive, standIn);
    const instance = await launch(drive, { then: "hang" });
    await readLiveLog(drive, instance, hasLine(GAME_READY));
    await drive.call("stop", { id: instance.id });
    expect(await status(drive, instance)).toMatchObject({ phase: "stopping" });
    expect(await finalStatus(drive, instance)).toMatchObject({ phase: "stopped", pid: null });
    const marker = /^normal_stop_pid\d+\.tmp$/;
    expect(readdirSync(join(instance.directory, "local/crash_assistant"))).toContainEqual(
      expect.stringMatching(marker),
    );
  });

  test("starts again from what is in place, with no file service and no Java probe", async ({
    drive,
    standIn,
    sandbox,
  }) => {
    await signIn(drive, standIn);
    const instance = await launch(drive, { exitAtOnce: 0 });
    await finalStatus(drive, instance);
    // A probe's result is written down, so one that ran would have touched the file.
    const checks = join(sandbox.dataDir, "runtimes/java-checks-v1.json");
    const probed = () => ({ text: readFileSync(checks, "utf8"), time: statSync(checks).mtimeMs });
    const before = probed();

    drive.clearRecord();
    standIn.clearRecord();
    await launch(drive, { exitAtOnce: 0 }, instance);
    await finalStatus(drive, instance);
    expect(standIn.requests(({ host }) => FILE_HOSTS.includes(host))).toEqual([]);
    expect(probed()).toEqual(before);
  });

  test("starts again only after it has found and fetched the assets that were removed, cut short or rewritten", async ({
    drive,
    standIn,
    sandbox,
  }) => {
    await signIn(drive, standIn);
    const instance = await launch(drive, { exitAtOnce: 0 });
    await finalStatus(drive, instance);
    const objects = cachePath(sandbox, "assets/objects");
    const names = listFiles(objects);
    expect(names.length).toBeGreaterThanOrEqual(3);
    const [removed, cut, rewritten] = names.map((name) => join(objects, name));
    rmSync(removed!);
    truncateSync(cut!, 1);
    // The same size, written anew: no receipt vouches for this state of the file.
    writeFileSync(rewritten!, readFileSync(rewritten!).reverse());

    drive.clearRecord();
    standIn.clearRecord();
    await launch(drive, { exitAtOnce: 0 }, instance);
    await finalStatus(drive, instance);
    const fetched = standIn.requests(({ host }) => host === hosts.game_assets).map(({ path }) => path.split("/").pop());
    expect(fetched.toSorted()).toEqual([removed, cut, rewritten].map((path) => path!.split("/").pop()).toSorted());
    for (const path of [removed, cut, rewritten]) expect(sha1(readFileSync(path!))).toBe(path!.split("/").pop());
  });

  test("floods its log, and every line is paged once and in order", async ({ drive, standIn }) => {
    const flood = 30_000;
    await signIn(drive, standIn);
    const instance = await launch(drive, { flood });
    const lines = await readLiveLog(drive, instance, hasLine(GAME_READY));
    const flooded = lines.flatMap((line) => /Flood line (\d+)$/.exec(line)?.[1] ?? []).map(Number);
    expect(flooded).toEqual(Array.from({ length: flood }, (_, index) => index));
    expect((await status(drive, instance)).logs).toHaveLength(500);
  });
});
