/** The fixtures of the command tests. Each is made only for the tests that name it, and checked when they end. */
import { test as base } from "vitest";

import { hasSamples } from "../stand-in/samples";
import { StandIn } from "../stand-in/stand-in";
import { Drive, type DriveOptions } from "./drive";
import { letAnyoneRead, Sandbox } from "./sandbox";
import { Keyring } from "./session-bus";

export { describe, expect } from "vitest";
export { leftovers } from "../kill-sweep/leftovers";
export { interrupt, refuseHardLinks, sweep, traced } from "../kill-sweep/sweep";
export { CommandFailed, type Drive } from "./drive";
export * from "./files";
export * from "./instances";
export { mountedProgram, type Bind } from "./mounts";
export { PLAYER, type Sandbox } from "./sandbox";
export { signIn } from "./sign-in";
export { waitFor } from "./wait";

interface Fixtures {
  /** Whether the sandbox's programs run as a player who is not root (see `playerTest`). */
  asPlayer: boolean;
  standIn: StandIn;
  sandbox: Sandbox;
  keyring: Keyring;
  /** Makes one more launcher in the same sandbox. */
  newDrive: (options?: DriveOptions) => Drive;
  drive: Drive;
}

export const test = base.extend<Fixtures>({
  asPlayer: false,
  standIn: async ({}, use) => {
    const standIn = await StandIn.start();
    await use(standIn);
    const [error] = standIn.errors;
    await standIn.close();
    if (error) throw error;
  },
  sandbox: async ({ standIn, asPlayer }, use) => {
    if (asPlayer) letAnyoneRead(standIn.env.SSL_CERT_FILE);
    const sandbox = new Sandbox(standIn.env, { player: asPlayer });
    await use(sandbox);
    await sandbox.close();
  },
  keyring: async ({ sandbox }, use) => use(await Keyring.start(sandbox)),
  newDrive: async ({ sandbox, standIn, task }, use) => {
    const drives: Drive[] = [];
    await use((options) => {
      const drive = new Drive(sandbox, options);
      drives.push(drive);
      return drive;
    });
    standIn.faults.releaseAll();
    for (const drive of drives) {
      if (task.result?.state === "fail" && drive.stderr) console.error(drive.stderr);
      await drive.close().catch((error) => standIn.errors.push(error));
    }
  },
  drive: async ({ newDrive }, use) => use(newDrive()),
});

/**
 * A test whose launcher runs as a player who is not root, on a sandbox the player owns: unreadable and unwritable files
 * and folders then refuse it as they refuse a player. `sandbox.keepForRoot` leaves a path root's, as a server run as
 * root leaves a world; `sandbox.run` stays root's, for the test's own tools.
 */
export const playerTest = test.extend({ asPlayer: true });

/** A test that reads the recorded samples. Without them it is skipped, and says why. */
export const sampleTest = test.extend<{ samples: void }>({
  samples: [
    async ({ skip }, use) => {
      skip(!hasSamples, "the recorded samples are absent; set VELMOR_SAMPLES");
      await use();
    },
    { auto: true },
  ],
});
