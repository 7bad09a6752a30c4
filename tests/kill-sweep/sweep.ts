/** Interrupts the launcher at every step of a piece of work, through the preloaded library beside this file. */
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { rm } from "node:fs/promises";
import { join } from "node:path";

import { CommandFailed, type Drive } from "../rig/drive";
import { buildFolder } from "../rig/paths";
import { ProgramEnded } from "../rig/run";
import { waitFor } from "../rig/wait";
import { leftovers } from "./leftovers";

const LIBRARY = join(buildFolder, "lib/libvelmor-kill-sweep.so");
const MISHAPS = { none: 0, kill: 1, "full-disk": 2, "no-links": 3, trace: 4 };

/** A kill comes just before a rename, link, unlink or sync. A full disk fails one write and all that follow it. */
export type Mishap = "kill" | "full-disk";
export type Work = () => Promise<unknown>;

/** The library's `Control`, in a file that it has mapped and that must therefore be written in place. */
class Control {
  private readonly file: string;

  constructor(private readonly drive: Drive) {
    this.file = join(drive.sandbox.root, "sweep-control");
  }

  /** Has the library loaded from the next start on. */
  async preload(): Promise<void> {
    if (this.drive.env.LD_PRELOAD === LIBRARY) return;
    if (!existsSync(LIBRARY)) throw new Error(`${LIBRARY} is missing: run scripts/build velmor-kill-sweep`);
    await this.drive.stop();
    writeFileSync(this.file, new Int32Array(3));
    const ASAN_OPTIONS = `${process.env.ASAN_OPTIONS ?? ""}:verify_asan_link_order=0`;
    Object.assign(this.drive.env, { LD_PRELOAD: LIBRARY, VELMOR_SWEEP_CONTROL: this.file, ASAN_OPTIONS });
  }

  /** Where the library writes down the steps it sees while tracing. */
  get traceFile(): string {
    return `${this.file}.trace`;
  }

  arm(mishap: Mishap | "no-links" | "trace", step: number): void {
    writeFileSync(this.file, Int32Array.of(MISHAPS[mishap], step), { flag: "r+" });
  }

  /** How often the background indexer has begun to wait: it does so each time a pass ends. */
  backgroundWaits(): number {
    return readFileSync(this.file).readInt32LE(8);
  }

  /** Starts the stopped launcher and waits for the end of the start's background pass, whose writes change the work's. */
  async startSettled(): Promise<void> {
    const before = this.backgroundWaits();
    await this.drive.start();
    await waitFor(() => this.backgroundWaits() > before, "the end of the start's background pass");
  }

  /** Returns whether the mishap struck. */
  disarm(): boolean {
    writeFileSync(this.file, Int32Array.of(MISHAPS.none), { flag: "r+" });
    return readFileSync(this.file).readInt32LE(4) <= 0;
  }
}

/**
 * Does `work` (without one, a start-up) with a mishap at its `step`th step, counted from 1, and leaves the launcher
 * stopped. Returns false if the work had fewer steps and ran to its end. A launcher that is stopped first starts for
 * the work, which begins once the start's background pass is over.
 *
 * What the work leaves to do after its answer belongs to it as well: the launcher is stopped before the mishap is
 * disarmed, so that such steps are counted in every round, and one of them may be struck.
 */
export async function interrupt(drive: Drive, mishap: Mishap, step: number, work?: Work): Promise<boolean> {
  const control = new Control(drive);
  await control.preload();
  if (!work) await drive.stop();
  else if (drive.stopped) await control.startSettled();
  control.arm(mishap, step);
  const [outcome] = await Promise.allSettled([work ? work() : drive.start()]);
  const failure: unknown = outcome.status === "rejected" ? outcome.reason : undefined;
  const [end] = await Promise.allSettled([failure instanceof ProgramEnded ? drive.kill() : drive.stop()]);
  const struck = control.disarm();

  const explained = struck && (failure instanceof ProgramEnded || failure instanceof CommandFailed);
  if (failure && !explained) throw failure;
  if (end.status === "rejected" && !(struck && end.reason instanceof ProgramEnded)) throw end.reason;
  return struck;
}

export interface Sweep {
  /** "kill" by default. */
  mishap?: Mishap;
  /** Runs unharmed before the work of each round, for what a copy of the files cannot hold. */
  arrange?: Work;
  /** Left out, the start-up is swept. */
  work?: Work;
  /**
   * Judges what is left; its first call is the next start. `struck` is false in the last round, which ran whole. After
   * it, nothing that work cut short leaves may remain anywhere under the data directory.
   */
  check: (round: { step: number; struck: boolean }) => Promise<unknown>;
}

/**
 * Every round begins with a copy of the home folder as it is now and, before work, with the end of the start's background
 * pass. Returns the number of steps.
 */
export async function sweep(drive: Drive, { mishap = "kill", arrange, work, check }: Sweep): Promise<number> {
  const { sandbox } = drive;
  const original = join(sandbox.root, "home-before-sweep");
  await drive.stop();
  await new Control(drive).preload();
  await rm(original, { recursive: true, force: true });
  await sandbox.run("cp", ["-a", sandbox.home, original]);

  const control = new Control(drive);
  for (let step = 1; ; step++) {
    try {
      if (work) await control.startSettled();
      await arrange?.();
      const struck = await interrupt(drive, mishap, step, work);
      if (!struck && step === 1) throw new Error("The work took no step to interrupt");
      await check({ step, struck });
      const left = await leftovers(drive);
      if (left.length > 0) throw new Error(`The next start left ${left.join(", ")}`);
      if (!struck) return step - 1;
      await drive.stop();
    } catch (error) {
      if (error instanceof Error) error.message = `With a ${mishap} at step ${step}: ${error.message}`;
      throw error;
    }
    await rm(sandbox.home, { recursive: true });
    await sandbox.run("cp", ["-a", original, sandbox.home]);
  }
}

/** One step of the launcher: "rename" with its two paths; "unlink", "rmdir", "fsync" or "syncfs" with one. */
export interface Step {
  step: string;
  paths: string[];
}

/** The renames, deletions and flushes of `work` (without one, of a start-up), in the order the launcher made them. */
export async function traced(drive: Drive, work?: Work): Promise<Step[]> {
  const control = new Control(drive);
  await control.preload();
  await (work ? drive.start() : drive.stop());
  writeFileSync(control.traceFile, "");
  control.arm("trace", 0);
  try {
    await (work ? work() : drive.start());
  } finally {
    control.disarm();
  }
  const lines = readFileSync(control.traceFile, "utf8").split("\n").filter(Boolean);
  return lines.map((line) => {
    const [step = "", ...paths] = line.split("\t");
    return { step, paths };
  });
}

/** Makes every hard link of the launcher fail from its next start on, as on a file system without them. */
export async function refuseHardLinks(drive: Drive): Promise<void> {
  const control = new Control(drive);
  await control.preload();
  control.arm("no-links", 0);
}
