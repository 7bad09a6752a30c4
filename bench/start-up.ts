/**
 * From exec to a library of 200 instances that takes clicks, in the real window with animations off, against an empty
 * WebKitGTK window started the same way.
 */
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";

import { App } from "../tests/journeys/rig/app";
import { Desktop } from "../tests/journeys/rig/desktop";
import type { Page } from "../tests/journeys/rig/page";
import { createInstance } from "../tests/rig/instances";
import { builtProgram } from "../tests/rig/paths";
import type { Sandbox } from "../tests/rig/sandbox";
import { waitFor } from "../tests/rig/wait";
import { benchmark } from "./rig";

const INSTANCES = 200;

declare global {
  interface Window {
    /** The wall-clock moment, in milliseconds, at which the library was first usable. */
    usableAt?: number;
  }
}

/**
 * From now on, notes the moment at which the start-up screen has gone, the library can take input, and it shows every
 * instance: at the end of the task that made the last of those changes, before any frame shows it. Gives false if the
 * library is usable already, as then that moment has passed unseen.
 */
function noteWhenLibraryIsUsable(count: number): boolean {
  const isUsable = () =>
    !document.getElementById("startup-screen") &&
    !document.getElementById("root")?.hasAttribute("inert") &&
    document.querySelectorAll(".instance-tile strong").length === count;
  if (isUsable()) return false;
  const observer = new MutationObserver(() => {
    if (!isUsable()) return;
    window.usableAt = performance.timeOrigin + performance.now();
    observer.disconnect();
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  return true;
}

/**
 * The moment at which the empty page was complete. In automation the window shows a blank document, which holds
 * nothing to load and is complete as it begins: so the moment is its time origin, as the page itself has it.
 */
function blankPageBegan(): number | undefined {
  if (location.href !== "about:blank" || document.readyState !== "complete") return undefined;
  return performance.timeOrigin;
}

/**
 * Has `app` start `program` through a script that notes the moment just before it becomes the program, so that a
 * figure runs from exec: starting a process from this one, which holds the stand-in, is the rig's cost.
 */
function startedThroughNote(sandbox: Sandbox, app: App, program: string): () => number {
  const [script, note] = [
    join(sandbox.root, `exec-${basename(program)}`),
    join(sandbox.root, `exec-${basename(program)}.time`),
  ];
  writeFileSync(script, `#!/bin/bash\nprintf %s "$EPOCHREALTIME" > "${note}"\nexec "${program}" "$@"\n`, {
    mode: 0o755,
  });
  app.program = script;
  return () => Number(readFileSync(note, "utf8")) * 1000;
}

/**
 * From exec to the moment that the page itself has for `ready`, read afterwards: so neither the driver's start, nor its
 * session, nor the polling for that moment, is in the figure.
 */
async function startAndStop(app: App, exec: () => number, ready: (page: Page) => Promise<number>): Promise<number> {
  const figure = (await ready(await app.start())) - exec();
  await app.stop();
  // Lets the other window's driver take the port.
  await app.close();
  return figure;
}

await benchmark(async ({ drive, sandbox }) => {
  for (let index = 0; index < INSTANCES; index++) await createInstance(drive, `Instance ${index + 1}`);
  await drive.stop();

  // WebKitGTK turns off the page's animations with GTK's, as reduced motion.
  mkdirSync(join(sandbox.home, ".config/gtk-3.0"), { recursive: true });
  writeFileSync(join(sandbox.home, ".config/gtk-3.0/settings.ini"), "[Settings]\ngtk-enable-animations=false\n");
  const desktop = await Desktop.start(sandbox);

  const launcher = new App(desktop);
  const launcherExec = startedThroughNote(sandbox, launcher, builtProgram(launcher.program));
  const reducedMotion = () => matchMedia("(prefers-reduced-motion: reduce)").matches;
  if (!(await (await launcher.start()).evaluate(reducedMotion))) throw new Error("The page's animations are on");
  await launcher.stop();
  await launcher.close();

  const empty = new App(desktop);
  const libraries = await sandbox.run("pkg-config", ["--variable=libdir", "webkit2gtk-4.1"]);
  const emptyExec = startedThroughNote(sandbox, empty, join(libraries.trim(), "webkit2gtk-4.1/MiniBrowser"));

  return {
    measures: "exec to a usable library of 200 instances",
    floorIs: "an empty WebKitGTK window",
    target: 2,
    rounds: 11,
    launcher: () =>
      startAndStop(launcher, launcherExec, async (page) => {
        if (!(await page.evaluate(noteWhenLibraryIsUsable, INSTANCES))) {
          throw new Error("The library was usable before its moment could be noted");
        }
        return waitFor(() => page.evaluate(() => window.usableAt), "the library to be usable");
      }),
    floor: () =>
      startAndStop(empty, emptyExec, (page) => waitFor(() => page.evaluate(blankPageBegan), "the blank page")),
  };
});
