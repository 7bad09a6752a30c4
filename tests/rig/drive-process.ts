/** One run of `velmor-drive`: its line protocol and the way it ended. */
import type { ChildProcessWithoutNullStreams } from "node:child_process";
import { createInterface } from "node:readline";

export type Answer = { ok: unknown } | { error: unknown };
export type Notice = { event: string; payload: unknown } | { channel: string; record: unknown };

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

/** The program ended before it answered. */
export class DriveEnded extends Error {
  constructor(readonly exit: Exit) {
    super(`velmor-drive ended with ${exit.signal ?? `code ${exit.code}`}\n${exit.stderr}`);
  }
}

export const SANITIZER_REPORT = /(ERROR|WARNING): \w+Sanitizer|: runtime error: /;

/** A child that outlives the program may keep its pipes open, so they are only drained for this long. */
const DRAIN_MS = 1000;

export class DriveProcess {
  stderr = "";
  exit?: Exit;
  /** Set once a test has asked for the end or looked at it; a failure code or a kill is then its own business. */
  endExpected = false;
  readonly ended: Promise<Exit>;
  private readonly open = new Map<number, { resolve(answer: Answer): void; reject(error: Error): void }>();
  private readonly strayLines: string[] = [];
  private nextId = 1;

  constructor(
    readonly child: ChildProcessWithoutNullStreams,
    private readonly onNotice: (notice: Notice) => void,
  ) {
    child.stdin.on("error", () => {}); // A broken pipe shows as the exit that caused it.
    child.stderr.setEncoding("utf8").on("data", (text) => (this.stderr += text));
    createInterface(child.stdout).on("line", (line) => this.receive(line));
    child.on("error", (error) => (this.stderr += `${error.message}\n`));
    this.ended = new Promise((resolve) => {
      const finish = () => resolve(this.finish());
      child.on("close", finish).on("exit", () => setTimeout(finish, DRAIN_MS).unref());
    });
  }

  get busy(): boolean {
    return this.open.size > 0;
  }

  /** `args` is JSON text. */
  send(command: string, args: string): Promise<Answer> {
    if (this.exit) return Promise.reject(new DriveEnded(this.exit));
    const id = this.nextId++;
    this.child.stdin.write(`{"id":${id},"command":${JSON.stringify(command)},"args":${args}}\n`);
    return new Promise((resolve, reject) => this.open.set(id, { resolve, reject }));
  }

  /** What was wrong with this run, if anything. */
  problem(): Error | undefined {
    if (this.strayLines.length > 0) return new Error(`velmor-drive broke its protocol:\n${this.strayLines.join("\n")}`);
    if (!this.exit) return undefined;
    const { code, signal } = this.exit;
    const crashed = signal !== null && signal !== "SIGKILL" && signal !== "SIGTERM";
    const surprising = code !== 0 && !this.endExpected;
    return crashed || surprising || SANITIZER_REPORT.test(this.stderr) ? new DriveEnded(this.exit) : undefined;
  }

  private receive(line: string): void {
    let message: Notice | (Answer & { id: number });
    try {
      message = JSON.parse(line);
    } catch {
      return void this.strayLines.push(line);
    }
    if (!("id" in message)) return this.onNotice(message);
    this.open.get(message.id)?.resolve(message);
    this.open.delete(message.id);
  }

  private finish(): Exit {
    this.exit ??= { code: this.child.exitCode, signal: this.child.signalCode, stderr: this.stderr };
    for (const call of this.open.values()) call.reject(new DriveEnded(this.exit));
    this.open.clear();
    return this.exit;
  }
}
