/** One run of a program under test: its error output, and whether the way it ended should fail the test. */
import type { ChildProcessWithoutNullStreams } from "node:child_process";
import { constants } from "node:os";

import { waitFor } from "./wait";

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

export class ProgramEnded extends Error {
  constructor(
    program: string,
    readonly exit: Exit,
  ) {
    super(`${program} ended with ${exit.signal ?? `code ${exit.code}`}\n${exit.stderr}`);
  }
}

const SANITIZER_REPORT = /(ERROR|WARNING): \w+Sanitizer|: runtime error: /;
const CRASHES = ["SIGABRT", "SIGBUS", "SIGFPE", "SIGILL", "SIGSEGV", "SIGTRAP"] as const;

/** A child that outlives the program may keep its pipes open, so they are only drained for this long. */
const DRAIN_MS = 1000;

export class Run {
  stderr = "";
  exit?: Exit;
  protected readonly ended: Promise<Exit>;
  private endExpected = false;

  constructor(
    readonly name: string,
    readonly child: ChildProcessWithoutNullStreams,
  ) {
    child.stderr.setEncoding("utf8").on("data", (text) => (this.stderr += text));
    child.on("error", (error) => (this.stderr += `${error.message}\n`));
    this.ended = new Promise((resolve) => {
      const finish = () =>
        resolve((this.exit ??= { code: child.exitCode, signal: child.signalCode, stderr: this.stderr }));
      child.on("close", finish).on("exit", () => setTimeout(finish, DRAIN_MS).unref());
    });
  }

  /** Waits for the end. A failure code or a kill is then the caller's business; a crash never is. */
  exited(): Promise<Exit> {
    this.endExpected = true;
    return waitFor(() => this.exit, `${this.name} to exit`);
  }

  /** What was wrong with this run, if anything. */
  problem(): Error | undefined {
    if (SANITIZER_REPORT.test(this.stderr)) return new Error(`${this.name} drew a report:\n${this.stderr}`);
    if (!this.exit) return undefined;
    const { code, signal } = this.exit;
    // A wrapper passes its program's fatal signal on as a code.
    const crashed = CRASHES.some((crash) => signal === crash || code === 128 + constants.signals[crash]);
    return crashed || (code !== 0 && !this.endExpected) ? new ProgramEnded(this.name, this.exit) : undefined;
  }
}
