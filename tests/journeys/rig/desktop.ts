/** A private X display with a window manager and a session bus: what a player has, apart from a tray. */
import { once } from "node:events";
import { mkdirSync } from "node:fs";
import { dirname, resolve } from "node:path";

import type { Sandbox } from "../../rig/sandbox";
import { startSessionBus } from "../../rig/session-bus";
import { waitFor } from "../../rig/wait";

/** How long a window is given to react to a key before the key is pressed again. */
const SETTLE_MS = 3_000;

export interface Rectangle {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface DesktopWindow extends Rectangle {
  id: string;
  title: string;
}

export class Desktop {
  private constructor(
    readonly sandbox: Sandbox,
    /** Chosen by the X server, and so held by no other desktop on this machine. */
    readonly number: number,
  ) {}

  /** Programs started in `sandbox` from now on appear on it. It ends with the sandbox. */
  static async start(sandbox: Sandbox): Promise<Desktop> {
    const server = sandbox.spawn("Xvfb", "-displayfd 1 -screen 0 1920x1200x24 -nolisten tcp -noreset".split(" "));
    server.stderr.resume();
    const [[number]] = await Promise.all([once(server.stdout, "data"), startSessionBus(sandbox)]);
    const desktop = new Desktop(sandbox, Number(number.toString()));
    Object.assign(sandbox.env, { DISPLAY: `:${desktop.number}`, NO_AT_BRIDGE: "1", LP_NUM_THREADS: "2" });

    // Openbox announces itself before it handles windows; its start-up command comes after.
    const manager = sandbox.spawn("openbox", ["--sm-disable", "--startup", "echo ready"]);
    manager.stderr.resume();
    await once(manager.stdout, "data");
    // From the middle of the screen the real pointer would hover over whatever opens there.
    await desktop.xdotool("mousemove", 0, 0);
    return desktop;
  }

  /** Every open window, those that automation cannot reach too (sign-in, native dialogs). */
  async windows(): Promise<DesktopWindow[]> {
    const listing = await waitFor(() => this.listWindows(), "the list of windows");
    return Array.from(listing.matchAll(/^(0x\w+) +\S+ +(\S+) +(\S+) +(\d+) +(\d+) +\S+ ?(.*)$/gm), (fields) => {
      const [x = 0, y = 0, width = 0, height = 0] = fields.slice(2, 6).map(Number);
      return { id: fields[1] ?? "", title: fields[6] ?? "", x, y, width, height };
    });
  }

  waitForWindow(title: string | RegExp): Promise<DesktopWindow> {
    const matches = (window: DesktopWindow) =>
      typeof title === "string" ? window.title === title : title.test(window.title);
    return waitFor(async () => (await this.windows()).find(matches), `a window titled ${title}`);
  }

  /** Asks as the window manager's close button does. */
  async closeWindow(window: DesktopWindow): Promise<void> {
    await this.sandbox.run("wmctrl", ["-i", "-c", window.id]);
  }

  /** The real pointer and keyboard, for what the page's own events cannot do, such as moving a window. */
  xdotool(...args: (string | number)[]): Promise<string> {
    return this.sandbox.run("xdotool", args.map(String));
  }

  /** Types with the real keyboard into a window that automation cannot reach, such as a path into a file chooser. */
  async typeInto(window: DesktopWindow, text: string): Promise<void> {
    await this.xdotool("windowactivate", "--sync", window.id, "type", text);
  }

  /**
   * Nothing tells when such a window is ready for a key, so the keys are pressed until it has closed. After each press
   * the window is given a moment to close, since keys pressed while it closes would reach the launcher's own window.
   */
  async pressUntilClosed(title: string, ...keys: string[]): Promise<void> {
    const { id } = await this.waitForWindow(title);
    const closed = async () => !(await this.windows()).some((window) => window.id === id);
    await waitFor(async () => {
      // This fails when the window closes meanwhile.
      await this.xdotool("windowfocus", "--sync", id, "key", ...keys).catch(() => {});
      return waitFor(closed, `${title} to close`, SETTLE_MS).catch(() => false);
    }, `${title} to close`);
  }

  async screenshot(file: string): Promise<void> {
    mkdirSync(dirname(file), { recursive: true });
    await this.sandbox.run("import", ["-window", "root", resolve(file)]);
  }

  /** Gives nothing when a window closed while it was being listed, which makes wmctrl fail. */
  private listWindows(): Promise<string | undefined> {
    return this.sandbox.run("wmctrl", ["-l", "-G"]).then(
      (listing) => `${listing}\n`,
      () => undefined,
    );
  }
}
