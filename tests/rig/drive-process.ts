/** One run of `velmor-drive`, and its line protocol. */
import type { ChildProcessWithoutNullStreams } from "node:child_process";
import { createInterface } from "node:readline";

import { ProgramEnded, Run } from "./run";

export type Answer = { ok: unknown } | { error: unknown };
export type Notice = { event: string; payload: unknown } | { channel: string; record: unknown } | { window: string };

export class DriveProcess extends Run {
  private readonly open = new Map<number, { resolve(answer: Answer): void; reject(error: Error): void }>();
  private readonly strayLines: string[] = [];
  /** Calls sent as lines of their own, answered in turn by whatever answers no call of `send`. */
  private readonly lineCalls: { resolve(answer: unknown): void; reject(error: Error): void }[] = [];
  private nextId = 1;

  constructor(
    child: ChildProcessWithoutNullStreams,
    private readonly onNotice: (notice: Notice) => void,
  ) {
    super("velmor-drive", child);
    child.stdin.on("error", () => {}); // A broken pipe shows as the exit that caused it.
    createInterface(child.stdout).on("line", (line) => this.receive(line));
    void this.ended.then((exit) => {
      for (const call of [...this.open.values(), ...this.lineCalls]) call.reject(new ProgramEnded(this.name, exit));
    });
  }

  get busy(): boolean {
    return this.open.size > 0;
  }

  /** `args` is JSON text. */
  send(command: string, args: string): Promise<Answer> {
    if (this.exit) return Promise.reject(new ProgramEnded(this.name, this.exit));
    const id = this.nextId++;
    this.child.stdin.write(`{"id":${id},"command":${JSON.stringify(command)},"args":${args}}\n`);
    return new Promise((resolve, reject) => this.open.set(id, { resolve, reject }));
  }

  /** Sends `line` as it stands, for a call that no page would make. Rejects if the answer is no JSON. */
  sendLine(line: string | Buffer): Promise<unknown> {
    if (this.exit) return Promise.reject(new ProgramEnded(this.name, this.exit));
    this.child.stdin.write(Buffer.concat([Buffer.from(line), Buffer.from("\n")]));
    return new Promise((resolve, reject) => this.lineCalls.push({ resolve, reject }));
  }

  override problem(): Error | undefined {
    // A kill may cut the last line short.
    const stray = this.exit?.signal ? this.strayLines.slice(0, -1) : this.strayLines;
    return stray.length > 0 ? new Error(`velmor-drive broke its protocol:\n${stray.join("\n")}`) : super.problem();
  }

  private receive(line: string): void {
    let message: Notice | (Answer & { id: number });
    try {
      message = JSON.parse(line);
    } catch {
      this.lineCalls.shift()?.reject(new Error(`velmor-drive answered with no JSON: ${line.slice(0, 500)}`));
      return void this.strayLines.push(line);
    }
    if (!("id" in message)) return this.onNotice(message);
    const call = this.open.get(message.id);
    if (!call) return this.lineCalls.shift()?.resolve(message);
    call.resolve(message);
    this.open.delete(message.id);
  }
}
