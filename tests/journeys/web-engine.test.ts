/** The web engine's own processes, which run pages from outside too: what they are given, and that they end. */
import { readFileSync } from "node:fs";

import type { Sandbox } from "../rig/sandbox";
import { expect, test, waitFor } from "./rig";
import type { App } from "./rig/app";

/** The names of the launcher's own variables in a process's environment. */
function ownVariables(pid: number): string[] {
  const entries = readFileSync(`/proc/${pid}/environ`, "latin1").split("\0");
  return entries.flatMap((entry) => (entry.startsWith("VELMOR_") ? [entry.slice(0, entry.indexOf("="))] : []));
}

/** Every process that the launcher started, and each that those started in turn. */
function descendants(app: App, sandbox: Sandbox): { pid: number; program: string }[] {
  const processes = sandbox.processes();
  const ours = new Set([app.pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const { pid, parent } of processes) if (ours.has(parent) && !ours.has(pid)) grown = !!ours.add(pid);
  }
  ours.delete(app.pid);
  return processes.flatMap(({ pid, commandLine }) => (ours.has(pid) ? [{ pid, program: commandLine[0] ?? "" }] : []));
}

/**
 * A busy page, as one playing a video is, keeps its process from hearing that the launcher has gone, and the web
 * engine's own watch gives it about ten seconds more; the wait here allows half that. The launcher's own way out ends
 * it at once. A kill leaves nobody to, so there the page is idle and its process has to notice by itself.
 */
test.for([
  { way: "SIGTERM", busy: true },
  { way: "SIGINT", busy: true },
  { way: "SIGKILL", busy: false },
  { way: "closing the window", busy: true },
] as const)(
  "the web engine's processes get none of the launcher's variables, and end with it on $way",
  async ({ way, busy }, { app, page, sandbox, desktop }) => {
    await page.text("No instances yet").shown();
    expect(ownVariables(app.pid)).toEqual(expect.arrayContaining(["VELMOR_DATA_DIR", "VELMOR_CURSEFORGE_API_KEY"]));

    const engine = descendants(app, sandbox);
    expect(engine.map(({ program }) => program.split("/").at(-1))).toEqual(
      expect.arrayContaining(["WebKitWebProcess", "WebKitNetworkProcess"]),
    );
    for (const { pid, program } of engine) expect(ownVariables(pid), program).toEqual([]);

    // The page turns busy as its window is hidden, the launcher's first step on its way out, or closed.
    if (busy) {
      await page.evaluate(() =>
        document.addEventListener("visibilitychange", () => {
          for (;;);
        }),
      );
    }
    if (way === "closing the window") {
      await app.detach();
      await desktop.closeWindow(await desktop.waitForWindow("Project Velmor"));
      expect(await app.exited()).toMatchObject({ code: 0 });
    } else {
      await app.stop(way);
    }
    const left = () => sandbox.processes().filter(({ pid }) => engine.some((each) => each.pid === pid));
    await waitFor(() => left().length === 0, "the web engine's processes to end", 5000).catch((error) => {
      throw new Error(`${error.message}: ${left().map(({ commandLine }) => commandLine[0])}`);
    });
  },
);
