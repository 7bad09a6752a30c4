/**
 * The launcher without a window, as tests and benchmarks use it. It starts at the first call, so a test can arrange
 * files and environment first, and it lasts across restarts.
 */
import { DriveProcess, type Answer, type Notice } from "./drive-process";
import { builtProgram } from "./paths";
import { ProgramEnded, type Exit } from "./run";
import type { Environment, Sandbox } from "./sandbox";
import { waitFor } from "./wait";

/** An object, or JSON text for what an object cannot say (duplicate keys, 64-bit integers). */
type Args = object | string;

export interface DriveOptions {
  /** A name in the build's `bin`, or a path. */
  program?: string;
  env?: Environment;
}

export class CommandFailed extends Error {
  constructor(
    command: string,
    readonly error: unknown,
  ) {
    super(`${command} failed: ${typeof error === "string" ? error : JSON.stringify(error)}`);
  }
}

export class Drive {
  /** Added to the sandbox's environment at the next start. */
  readonly env: Environment;
  private readonly program: string;
  private readonly runs: DriveProcess[] = [];
  private current?: DriveProcess;
  private notices: Notice[] = [];

  constructor(
    readonly sandbox: Sandbox,
    options: DriveOptions = {},
  ) {
    this.program = builtProgram(options.program ?? "velmor-drive");
    this.env = { ...options.env };
  }

  get pid(): number {
    return this.running().child.pid ?? NaN;
  }

  /** Whether no run is under way: none began, or the latest has ended. */
  get stopped(): boolean {
    return !this.current;
  }

  /** The error output of the latest run. */
  get stderr(): string {
    return this.runs.at(-1)?.stderr ?? "";
  }

  /** The command's result. Rejects with `CommandFailed`, or with `ProgramEnded` when the program dies first. */
  call<Result = unknown>(command: string, args: Args = {}): Promise<Result> {
    const result = this.send(command, args).then((answer) => {
      if ("error" in answer) throw new CommandFailed(command, answer.error);
      return answer.ok as Result;
    });
    // A test may hold a call open and look at it later, or kill the program under it.
    result.catch(() => {});
    return result;
  }

  /** The error of a command that must fail. */
  async failure<Failure = string>(command: string, args: Args = {}): Promise<Failure> {
    const answer = await this.send(command, args);
    if ("error" in answer) return answer.error as Failure;
    throw new Error(`${command} should have failed, but gave ${JSON.stringify(answer.ok)}`);
  }

  /** The whole answer to a line sent as it stands: one that no page would send. Rejects if the answer is no JSON. */
  sendLine(line: string | Buffer): Promise<unknown> {
    return this.running().sendLine(line);
  }

  /** The payloads of the events called `name` since the latest start or `clearRecord`. */
  events<Payload = unknown>(name: string): Payload[] {
    return this.notices.flatMap((each) => ("event" in each && each.event === name ? [each.payload as Payload] : []));
  }

  /** The records sent so far to the channel argument `channel`. */
  records<Item = unknown>(channel: string): Item[] {
    return this.notices.flatMap((each) => ("channel" in each && each.channel === channel ? [each.record as Item] : []));
  }

  /** The first such event, which may have arrived already. */
  waitForEvent<Payload = unknown>(name: string, matches: (payload: Payload) => unknown = () => true) {
    return this.waitForItem(() => this.events<Payload>(name), matches, `the event ${name}`);
  }

  /** The labels of the windows that opened since the latest start, in order. */
  windows(): string[] {
    return this.notices.flatMap((each) => ("window" in each ? [each.window] : []));
  }

  waitForRecord<Item = unknown>(channel: string, matches: (record: Item) => unknown = () => true) {
    return this.waitForItem(() => this.records<Item>(channel), matches, `a record on ${channel}`);
  }

  /** Repeats a call until its result is the awaited one. */
  async poll<Result>(command: string, args: Args, matches: (result: Result) => unknown): Promise<Result> {
    return this.waitForItem(async () => [await this.call<Result>(command, args)], matches, `${command} to give`);
  }

  clearRecord(): void {
    this.notices = [];
  }

  /** Starts the program unless it runs, and waits until it answers. */
  async start(): Promise<void> {
    await this.send("plugin:app|version", {});
  }

  /** Starts the program unless it runs, without a call: for a start that may replace itself before it answers. */
  launch(): void {
    this.running();
  }

  /** Starts a program that must refuse to. */
  async failToStart(): Promise<Exit> {
    try {
      await this.start();
    } catch (error) {
      if (error instanceof ProgramEnded) return this.exited();
      throw error;
    }
    throw new Error("velmor-drive should have refused to start");
  }

  /** The normal exit: ends the input and waits. The next call starts the program again. */
  async stop(): Promise<void> {
    if (!this.current) return;
    this.current.child.stdin.end();
    const exit = await this.exited();
    if (exit.code !== 0) throw new ProgramEnded(this.program, exit);
  }

  async restart(): Promise<void> {
    await this.stop();
    await this.start();
  }

  kill(signal: NodeJS.Signals = "SIGKILL"): Promise<Exit> {
    this.running().child.kill(signal);
    return this.exited();
  }

  /** Waits for the program to end by itself. */
  async exited(): Promise<Exit> {
    const run = this.running();
    const exit = await run.exited();
    if (this.current === run) this.current = undefined;
    return exit;
  }

  /** Ends the program, and fails if any of its runs crashed, exited unasked or drew a sanitizer's report. */
  async close(): Promise<void> {
    if (this.current && !this.current.exit) await (this.current.busy ? this.kill() : this.stop());
    for (const run of this.runs) {
      const problem = run.problem();
      if (problem) throw problem;
    }
  }

  private send(command: string, args: Args): Promise<Answer> {
    return this.running().send(command, typeof args === "string" ? args : JSON.stringify(args));
  }

  private running(): DriveProcess {
    if (!this.current) {
      this.clearRecord();
      const child = this.sandbox.spawn(this.program, [], this.env);
      this.current = new DriveProcess(child, (notice) => this.notices.push(notice));
      this.runs.push(this.current);
    }
    return this.current;
  }

  private async waitForItem<Item>(
    items: () => Item[] | Promise<Item[]>,
    matches: (item: Item) => unknown,
    what: string,
  ): Promise<Item> {
    const run = this.running();
    let seen: Item[] = [];
    const found = async () => {
      seen = await items();
      const index = seen.findIndex(matches);
      if (index < 0 && run.exit) throw new ProgramEnded(run.name, run.exit);
      return index >= 0 && { item: seen[index] as Item };
    };
    try {
      return (await waitFor(found, `${what} ${matches}`)).item;
    } catch (error) {
      if (error instanceof Error) error.message += `\nLast seen: ${JSON.stringify(seen.at(-1))}`;
      throw error;
    }
  }
}
