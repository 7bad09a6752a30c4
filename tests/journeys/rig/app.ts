/**
 * The launcher in its real window. It is started here, just as WebKitWebDriver would start it, and the driver then
 * attaches: that way its error output, its exit code and its restarts are the journey's to see.
 */
import { once } from "node:events";
import { connect, type Server } from "node:net";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { builtProgram } from "../../rig/paths";
import { ProgramEnded, Run, type Exit } from "../../rig/run";
import type { Environment } from "../../rig/sandbox";
import { waitFor } from "../../rig/wait";
import { trusting } from "../../stand-in/trust";
import type { Desktop } from "./desktop";
import { Page } from "./page";
import { relayTo } from "./relay";
import { Session } from "./webdriver";

const DRIVER_PORT = 14444;
const INSPECTOR_PORT = 14445;

export class App {
  /** A name in the build's `bin`, or a path. Like `env`, it applies from the next start. */
  program = "velmor-test";
  /** Gives the launcher no network, as on a machine that has none: only its inspector is reached, through a file. */
  offline = false;
  readonly env: Environment = {};
  readonly page: Page;

  private readonly runs: Run[] = [];
  private relay?: Server;
  private driver?: Run;
  private session?: Session;

  constructor(private readonly desktop: Desktop) {
    this.page = new Page(() => this.attached(), desktop);
  }

  get stderr(): string {
    return this.runs.at(-1)?.stderr ?? "";
  }

  /** The launcher's own process, under the wrapper that gives it the stand-in's authority. */
  get pid(): number {
    const wrapper = this.latest().child.pid;
    const launcher = this.desktop.sandbox.processes().find(({ parent }) => parent === wrapper);
    if (!launcher) throw new Error("The launcher is not running");
    return launcher.pid;
  }

  /** The process that runs the page of the launcher's window, which must have no other. */
  get webProcess(): number {
    const processes = this.desktop.sandbox.processes();
    const ours = new Set([this.pid]);
    for (let grown = true; grown;) {
      grown = false;
      for (const { pid, parent } of processes) if (ours.has(parent) && !ours.has(pid)) grown = !!ours.add(pid);
    }
    const web = processes.filter(
      ({ pid, commandLine }) => ours.has(pid) && commandLine[0]?.endsWith("/WebKitWebProcess"),
    );
    if (web.length !== 1) throw new Error(`The launcher runs ${web.length} web processes, not one`);
    return web[0]!.pid;
  }

  async start(): Promise<Page> {
    const { sandbox } = this.desktop;
    const launcher = [builtProgram(this.program), "--automation"];
    const command = trusting(
      sandbox.env.SSL_CERT_FILE ?? "/dev/null",
      this.offline ? this.isolated(launcher) : launcher,
    );
    if (this.offline) command.splice(command.indexOf("--"), 0, "--unshare-net");
    const env = { ...this.env, ...this.direct, WEBKIT_INSPECTOR_SERVER: `${this.host}:${INSPECTOR_PORT}` };
    const run = new Run(this.program, sandbox.spawn("bwrap", command, env));
    run.child.stdout.resume();
    this.runs.push(run);
    await this.attach();
    return this.page;
  }

  /** Starts the inner relay beside the launcher, which stays the wrapper's child, and the outer one here. */
  private isolated(launcher: string[]): string[] {
    const file = join(this.desktop.sandbox.root, "run/inspector.socket");
    this.relay ??= relayTo(() => connect(file)).listen(INSPECTOR_PORT, this.host);
    const relay = [new URL("../../../node_modules/.bin/tsx", import.meta.url), new URL("relay.ts", import.meta.url)];
    const script = `"$0" "$1" "$2" "$3" "$4" & exec "$5" "$6"`;
    return [
      "sh",
      "-c",
      script,
      ...relay.map((url) => fileURLToPath(url)),
      file,
      this.host,
      String(INSPECTOR_PORT),
      ...launcher,
    ];
  }

  /** For a launcher that replaced itself with another program: the driver attaches to that one's window. */
  async attach(): Promise<void> {
    const { host } = this;
    await this.detach();
    const args = [`--host=${host}`, `--port=${DRIVER_PORT}`, `--target=${host}:${INSPECTOR_PORT}`];
    this.driver = new Run("WebKitWebDriver", this.desktop.sandbox.spawn("WebKitWebDriver", args, this.direct));

    await Promise.all([listening(this.latest(), host, INSPECTOR_PORT), listening(this.driver, host, DRIVER_PORT)]);
    this.session = await Session.open(`http://${host}:${DRIVER_PORT}`, { unhandledPromptBehavior: "ignore" });
  }

  /** Neither server can be told to pick a free port, so each display has a loopback address to itself. */
  private get host(): string {
    const { number } = this.desktop;
    return `127.86.${number >> 8}.${number & 255}`;
  }

  /** Both talk to those servers through GIO, which would otherwise ask the proxy. */
  private get direct(): Environment {
    return { no_proxy: `${this.desktop.sandbox.env.no_proxy},${this.host}` };
  }

  /** SIGTERM takes the launcher's normal way out. */
  stop(signal: NodeJS.Signals = "SIGTERM"): Promise<Exit> {
    process.kill(this.pid, signal);
    return this.exited();
  }

  async restart(): Promise<void> {
    await this.stop();
    await this.start();
  }

  /** Waits for the launcher to end by itself. */
  exited(): Promise<Exit> {
    return this.latest().exited();
  }

  /** Fails if any run crashed, failed unasked or drew a sanitizer's report. The sandbox ends what still runs. */
  async close(): Promise<void> {
    const problem = this.runs.map((run) => run.problem()).find(Boolean);
    await this.detach();
    this.relay?.close();
    this.relay = undefined;
    if (problem) throw problem;
  }

  /**
   * Ends the driver's session, leaving the page as a player has it: while a session is open, WebKit accepts the page's
   * leave warning itself, as WebDriver has it, and never shows it. `attach` takes the page again.
   */
  async detach(): Promise<void> {
    this.session = undefined;
    this.driver?.child.kill("SIGKILL");
    await this.driver?.exited();
  }

  private latest(): Run {
    const run = this.runs.at(-1);
    if (!run) throw new Error("The launcher has not been started");
    return run;
  }

  private attached(): Session {
    const { name, exit } = this.latest();
    if (exit) throw new ProgramEnded(name, exit);
    if (!this.session) throw new Error("The launcher is still starting");
    return this.session;
  }
}

async function listening(run: Run, host: string, port: number): Promise<void> {
  await waitFor(async () => {
    if (run.exit) throw new ProgramEnded(run.name, run.exit);
    const socket = connect(port, host);
    const [attempt] = await Promise.allSettled([once(socket, "connect")]);
    socket.destroy();
    return attempt.status === "fulfilled";
  }, `${run.name} to listen`);
}
