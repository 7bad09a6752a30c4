/**
 * Installs, removals, launches and clean-ups that overlap for a while in one launcher. It must answer every call, lose
 * no file, and end with no more threads or descriptors than it held in the first half of the rounds, and with memory
 * that grew no more than its allocator's keeping explains. Then fifty lanes of mixed commands overlap without pause:
 * every removal's finish must answer within seconds, and each batch must be finished once the lanes let it.
 * `VELMOR_SOAK_SECONDS` sets how long each goes on; `scripts/soak` runs them for longer and prints the figures.
 */
import { readdirSync, readFileSync, readlinkSync } from "node:fs";
import { join } from "node:path";

import type { RunStatus } from "../../apps/desktop/ui/src/bridge/types/game";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { CleanupResult, StorageReport } from "../../apps/desktop/ui/src/bridge/types/launcher";
import { CommandFailed, expect, readJson, signIn, test, waitFor, type Drive } from "../rig";
import { MANIFEST } from "../rig/content";
import { processFigure } from "../rig/sandbox";
import { sha512 } from "../stand-in";
import { Catalogue, type Release } from "../stand-in/catalogue";
import { scriptGame } from "../stand-in/game";

const SECONDS = Number(process.env.VELMOR_SOAK_SECONDS ?? 30);
const PLAYERS = 3;
/** Far above any round on a loaded machine: a call that takes longer is stuck. */
const ROUND_DEADLINE_MS = 180_000;
/** The refusals that say other work holds what a call needs; the page tells the player to wait and try again. */
const BUSY =
  /^(Wait for |Another installation is in progress|Storage refresh deferred|Close Minecraft before cleaning)/;
// One game runs at a time, as games share their libraries and their Java.
const ANOTHER_GAME = "Stop running games before preparing another installation";
const LANES = 50;
/** A finish answers at once, and waits for the gate in the background if it must; on a loaded machine, seconds. */
const FINISH_WITHIN_MS = 10_000;
/**
 * The descriptors that the launcher may keep beyond those it held before the lanes, given the hosts that they reached:
 * its one HTTP pool keeps at most 16 idle connections, each a libcurl driver that caches a socket to each host, up to
 * 8 of them, and keeps a pair of sockets to wake itself.
 */
const pooledDescriptors = (hosts: number) => 16 * (Math.min(hosts, 8) + 2);

interface Figures {
  rssKiB: number;
  /** The part of the resident memory that no file backs: where a leak shows. */
  anonymousKiB: number;
  threads: number;
  descriptors: number;
}

function figures(pid: number): Figures {
  return {
    rssKiB: processFigure(pid, "status", "VmRSS"),
    anonymousKiB: processFigure(pid, "status", "RssAnon"),
    threads: processFigure(pid, "status", "Threads"),
    descriptors: readdirSync(`/proc/${pid}/fd`).length,
  };
}

/** A call, made again while the launcher turns it away for other work under way, as the page asks the player to. */
function call<T = unknown>(drive: Drive, command: string, args: object = {}): Promise<T> {
  const turnedAway = (error: unknown) =>
    error instanceof CommandFailed && (BUSY.test(String(error.error)) || error.error === ANOTHER_GAME);
  return waitFor(
    () =>
      drive
        .call<T>(command, args)
        .then((result) => ({ result }))
        .catch((error) => (turnedAway(error) ? undefined : Promise.reject(error))),
    `${command} to be let through`,
  ).then(({ result }) => result);
}

async function fabricInstance(drive: Drive, name: string): Promise<Instance> {
  const instance = await call<Instance>(drive, "create_instance", { name, gameVersion: "1.21.1" });
  const loader = { kind: "fabric", version: "0.16.10" };
  return call<Instance>(drive, "save_instance", { instance: { ...instance, loader } });
}

const status = (drive: Drive, { id }: Instance) => drive.call<RunStatus>("status", { id });

/** The descriptors that are not sockets. */
function openFiles(pid: number): number {
  return readdirSync(`/proc/${pid}/fd`).filter((fd) => {
    try {
      return !readlinkSync(`/proc/${pid}/fd/${fd}`).startsWith("socket:");
    } catch {
      return false; // Closed since.
    }
  }).length;
}

/** Waits until the figures are no higher than `bound`, and gives them. */
async function figuresOnceSettled(drive: Drive, bound: Pick<Figures, "threads" | "descriptors">): Promise<Figures> {
  let last = figures(drive.pid);
  await waitFor(() => {
    last = figures(drive.pid);
    return last.threads <= bound.threads && last.descriptors <= bound.descriptors;
  }, "the threads and descriptors to settle").catch((error) => {
    throw new Error(`${error.message}: ${JSON.stringify(last)} at the end, ${JSON.stringify(bound)} at most before`);
  });
  return last;
}

/** Fails when `work` has not ended by the deadline, naming what it was doing. */
function withinDeadline<T>(work: Promise<T>, what: string): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const deadline = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`No answer within ${ROUND_DEADLINE_MS} ms: ${what}`)), ROUND_DEADLINE_MS);
  });
  return Promise.race([work, deadline]).finally(() => clearTimeout(timer));
}

/** The removals of mods that wait to be finished, by their receipts. */
function pendingRemovals({ directory }: Instance): string[] {
  try {
    return readdirSync(join(directory, "mods", ".removed")).filter((name) => name.endsWith(".json"));
  } catch {
    return [];
  }
}

/** The files that the instance's manifest records, each as it must be on disk. */
function expectRecordedFilesIntact({ directory }: Instance): void {
  for (const { path, sha512: digest } of readJson<{ path: string; sha512: string }[]>(join(directory, MANIFEST))) {
    expect(sha512(readFileSync(join(directory, path))), path).toBe(digest);
  }
}

function modFiles({ directory }: Instance): string[] {
  try {
    return readdirSync(join(directory, "mods"))
      .filter((name) => name.endsWith(".jar"))
      .sort();
  } catch {
    return [];
  }
}

const install = (drive: Drive, { id }: Instance, mod: Release) =>
  call<number>(drive, "install_content", { id, kind: "mod", version: mod.modrinth.id, curseforge: false });

const removal = (drive: Drive, { id }: Instance, mod: Release, library: Release) =>
  call<{ batch: string }>(drive, "remove_content", {
    id,
    kind: "mod",
    filename: mod.modrinth.fileName,
    includeDependents: false,
    expectedDependents: [],
    cleanupDependencies: [library.modrinth.fileName],
  });

/** Storage work never waits for the gate; being turned away is its answer while others hold it. */
async function unlessTurnedAway(drive: Drive, command: string, args: object = {}): Promise<void> {
  await drive.call(command, args).catch((error) => {
    if (!(error instanceof CommandFailed && BUSY.test(String(error.error)))) throw error;
  });
}

/** One player's turn: installs a mod with its library, plays until the game quits, and removes both again. */
async function play(drive: Drive, instance: Instance, mod: Release, library: Release): Promise<void> {
  const { id } = instance;
  expect(await install(drive, instance, mod)).toBe(2);
  expect(modFiles(instance)).toEqual([library.modrinth.fileName, mod.modrinth.fileName].sort());
  expectRecordedFilesIntact(instance);

  const before = (await status(drive, instance)).log_session;
  scriptGame(instance.directory, { then: "quit" });
  await call(drive, "prepare", { id, launch: true });
  const ended = await waitFor(async () => {
    const now = await status(drive, instance);
    return now.log_session > before && ["stopped", "exited", "failed"].includes(now.phase) && now;
  }, "the game to quit");
  expect(ended).toMatchObject({ phase: "exited", exit_code: 0 });

  const { batch } = await removal(drive, instance, mod, library);
  await call(drive, "finish_mod_removal", { id, batch });
  expect(modFiles(instance)).toEqual([]);
}

/** An instance that comes and goes with a mod in it, and a clean-up of what nothing uses any more. */
async function churn(drive: Drive, round: number, mod: Release): Promise<void> {
  const instance = await fabricInstance(drive, `Passing ${round}`);
  expect(await install(drive, instance, mod)).toBe(2);
  await call(drive, "delete_instance", { id: instance.id });
  const report = await call<StorageReport>(drive, "storage_usage");
  await call<CleanupResult>(drive, "cleanup_storage", { kind: "mods", candidates: report.mods.candidates });
}

test(
  `installs, removals, launches and clean-ups overlap for ${SECONDS} s`,
  { timeout: SECONDS * 1000 + 600_000 },
  async ({ drive, standIn }) => {
    await signIn(drive, standIn);
    const catalogue = standIn.service(Catalogue);
    const library = catalogue.add("soak-library");
    const mods = Array.from({ length: PLAYERS }, (_, index) =>
      catalogue.add(`soak-mod-${index}`, { requires: [library.project] }),
    );
    const instances: Instance[] = [];
    for (const index of mods.keys()) instances.push(await fabricInstance(drive, `Player ${index}`));

    const samples: Figures[] = [];
    const rounds = async (round: number) => {
      const work = Promise.all([
        ...instances.map((instance, index) => play(drive, instance, mods[index]!, library)),
        churn(drive, round, mods[round % PLAYERS]!),
      ]);
      await withinDeadline(work, `round ${round}`);
      samples.push(figures(drive.pid));
    };

    // The first round fills the caches and the pools; what it leaves is the measure for the rest.
    await rounds(0);
    const settled = samples[0]!;
    const end = performance.now() + SECONDS * 1000;
    let round = 1;
    while (performance.now() < end) await rounds(round++);

    await waitFor(() => instances.every((instance) => pendingRemovals(instance).length === 0), "the finishes");
    // The shared store still serves every instance, with each file as its manifest records it.
    for (const [index, instance] of instances.entries()) {
      await install(drive, instance, mods[index]!);
      expectRecordedFilesIntact(instance);
    }

    // The pools of threads and connections grow with the peaks of the work, up to a bound that the first half of the
    // rounds reaches; what a finished call leaves behind is gone once its background work is.
    const firstHalf = samples.slice(0, Math.ceil(samples.length / 2));
    const most = (figure: "threads" | "descriptors") => Math.max(...firstHalf.map((sample) => sample[figure]));
    const bound = { threads: most("threads"), descriptors: most("descriptors") };
    const last = await figuresOnceSettled(drive, bound);
    const memory = samples.map(({ anonymousKiB }) => anonymousKiB).join(" ");
    console.log(
      `soak: ${round} rounds; after the first ${JSON.stringify(settled)}; at the end ${JSON.stringify(last)}`,
    );
    console.log(`soak: anonymous resident KiB after each round: ${memory}`);
    // The allocator keeps some of what its threads freed, a few KiB a round here; a leak grows faster, without end.
    expect(last.anonymousKiB - settled.anonymousKiB).toBeLessThan(4096 + 32 * round);
  },
);

/**
 * A lane that looks at what installing its mod would take, as a player choosing one does, and then installs it into
 * the instance that it shares with other such lanes, where the installs wait for each other's turn.
 */
async function queueingLane(drive: Drive, { id }: Instance, shared: Instance, mod: Release, end: number) {
  do {
    expect(await drive.call("content_requirements", { id, kind: "mod", version: mod.curseforge.id })).toEqual([]);
    // Only the first places its files; the others find them in place.
    expect([0, 2]).toContain(await install(drive, shared, mod));
  } while (performance.now() < end);
  return [];
}

/**
 * One lane: installs a mod with its library, lists and saves the instance, and removes both again, finishing the
 * removal. On the way it verifies the instance's game, asks for the storage report, undoes a removal, or creates and
 * deletes an instance, each lane in its own turn. Gives how long each finish took.
 */
async function lane(drive: Drive, index: number, start: Instance, mod: Release, library: Release, end: number) {
  let instance = start;
  const { id } = instance;
  const finishes: number[] = [];
  for (let cycle = 0; cycle === 0 || performance.now() < end; cycle++) {
    expect(await install(drive, instance, mod)).toBe(2);
    await drive.call("mods", { id });
    instance = await call<Instance>(drive, "save_instance", {
      instance: { ...instance, name: `Lane ${index}.${cycle}` },
    });
    switch ((index + cycle) % 5) {
      case 0:
        await call(drive, "prepare", { id, launch: false });
        break;
      case 1:
        await unlessTurnedAway(drive, "storage_usage");
        break;
      case 2: {
        const { batch } = await removal(drive, instance, mod, library);
        await call(drive, "undo_content_removal", { id, kind: "mod", batch });
        expect(modFiles(instance)).toEqual([library.modrinth.fileName, mod.modrinth.fileName].sort());
        break;
      }
      case 3: {
        const passing = await call<Instance>(drive, "create_instance", {
          name: `Passing ${index}`,
          gameVersion: "1.21.1",
        });
        await call(drive, "delete_instance", { id: passing.id });
        break;
      }
    }
    const { batch } = await removal(drive, instance, mod, library);
    const asked = performance.now();
    await withinDeadline(drive.call("finish_mod_removal", { id, batch }), `the finish of lane ${index}`);
    finishes.push(performance.now() - asked);
    expect(modFiles(instance)).toEqual([]);
  }
  return finishes;
}

test(
  `${LANES} lanes of mixed commands overlap for ${SECONDS} s, every finish answers within seconds, and every removal is finished`,
  { timeout: SECONDS * 1000 + 600_000 },
  async ({ drive, standIn }) => {
    const catalogue = standIn.service(Catalogue);
    const library = catalogue.add("lane-library");
    const mods = Array.from({ length: 5 }, (_, index) =>
      catalogue.add(`lane-mod-${index}`, { requires: [library.project] }),
    );
    const instances: Instance[] = [];
    for (let index = 0; index < LANES; index++) instances.push(await fabricInstance(drive, `Lane ${index}`));
    const shared = await fabricInstance(drive, "Shared");
    // The game's files are fetched once here, so that the lanes only verify them.
    await drive.call("prepare", { id: instances[0]!.id, launch: false });
    const before = figures(drive.pid);
    const filesBefore = openFiles(drive.pid);
    const requestsBefore = standIn.requests().length;

    const samples: Figures[] = [];
    const sampler = setInterval(() => samples.push(figures(drive.pid)), 1000);
    const end = performance.now() + SECONDS * 1000;
    const finishes = await Promise.all(
      instances.map((instance, index) => {
        const mod = mods[index % mods.length]!;
        return index % 5 === 4
          ? queueingLane(drive, instance, shared, mod, end)
          : lane(drive, index, instance, mod, library, end);
      }),
    ).finally(() => clearInterval(sampler));
    const peak = Math.round(Math.max(...samples.map((one) => one.rssKiB)) / 1024);

    const times = finishes.flat().sort((a, b) => a - b);
    console.log(
      `lanes: ${times.length} finishes; median ${Math.round(times[times.length >> 1]!)} ms, ` +
        `slowest ${Math.round(times.at(-1)!)} ms`,
    );
    expect(times.at(-1)).toBeLessThan(FINISH_WITHIN_MS);
    const lanesEnded = performance.now();
    await waitFor(() => instances.every((instance) => pendingRemovals(instance).length === 0), "the finishes");
    console.log(`lanes: every batch finished ${Math.round(performance.now() - lanesEnded)} ms after the lanes ended`);

    // The threads that served the lanes end once idle, every file that a call opened is closed, and of the sockets no
    // more are left than the HTTP pool keeps.
    const hosts = new Set(
      standIn
        .requests()
        .slice(requestsBefore)
        .map(({ host }) => host),
    ).size;
    const descriptors = before.descriptors + pooledDescriptors(hosts);
    const last = await figuresOnceSettled(drive, { threads: before.threads, descriptors });
    await waitFor(() => openFiles(drive.pid) <= filesBefore, "the files to be closed");
    console.log(`lanes: before ${JSON.stringify(before)}; at the end ${JSON.stringify(last)}; ${hosts} hosts`);
    console.log(`lanes: resident once settled ${Math.round(last.rssKiB / 1024)} MiB, at the most ${peak} MiB`);
  },
);
