/** The web page in the launcher's current window. */
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";

import type { DesktopShell } from "../../../apps/desktop/ui/src/bridge/shell";
import { waitFor } from "../../rig/wait";
import { Scope, type Locator } from "./locator";

export class Page extends Scope {
  get focused(): Locator {
    return this.css(":focus");
  }

  /** Calls `work` in the page. It travels as text, so it can use its arguments and nothing else from outside. */
  evaluate<T, Args extends unknown[]>(work: (...args: Args) => T, ...args: Args): Promise<Awaited<T>> {
    return this.session().call(work, args);
  }

  /** Calls a command over this page's bridge, behind the page's back, and gives the whole answer. */
  command(command: string, args: object = {}): Promise<{ ok?: unknown; error?: unknown }> {
    return this.evaluate(callOverBridge, command, args);
  }

  /** Presses each chord in turn: "Enter", "Shift+Tab", "Control+a". */
  press(...chords: string[]): Promise<void> {
    return this.session().keys(...chords);
  }

  type(text: string): Promise<void> {
    return this.press(...text);
  }

  goTo(url: string): Promise<void> {
    return this.session().post("/url", { url });
  }

  async resize(width: number, height: number): Promise<void> {
    await this.session().post("/window/rect", { width, height });
  }

  /** Turns to the window in whose page `matches` holds, waiting for it to open. */
  async switchWindow(matches: () => unknown): Promise<void> {
    const isIn = async (handle: string) => {
      await this.session().post("/window", { handle });
      return this.evaluate(matches);
    };
    await waitFor(async () => {
      for (const handle of await this.session().get<string[]>("/window/handles")) {
        // A window may close between the listing and the look.
        if (await isIn(handle).catch(() => false)) return true;
      }
      return false;
    }, `a window where ${matches}`);
  }

  async screenshot(file: string): Promise<void> {
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, await this.session().get<string>("/screenshot"), "base64");
  }
}

/** In the page, which sets its own receiver again at each of its calls. */
function callOverBridge(command: string, args: object): Promise<object> {
  const shell = window.__VELMOR_SHELL__ as DesktopShell;
  const id = crypto.randomUUID();
  let pageReceiver = shell.onmessage;
  return new Promise((resolve) => {
    const receive = (text: string) => {
      const { id: answered, ...answer } = JSON.parse(text);
      if (answered !== id) return pageReceiver?.(text);
      Object.defineProperty(shell, "onmessage", { value: pageReceiver, writable: true });
      resolve(answer);
    };
    Object.defineProperty(shell, "onmessage", { get: () => receive, set: (receiver) => (pageReceiver = receiver) });
    shell.post(JSON.stringify({ id, command, args }));
  });
}
