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

/** The start-up screen has gone, the library can take input, and it shows every instance. */
function libraryIsUsable(count: number): boolean {
  const root = document.getElementById("root");
  const names = document.querySelectorAll(".instance-tile strong");
  return !document.getElementById("startup-screen") && !root?.hasAttribute("inert") && names.length === count;
}

/** The empty page is complete: a state of the page, as for the library, without waiting for a frame to show it. */
function isComplete(): boolean {
  return document.readyState === "complete";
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

async function startAndStop(app: App, exec: () => number, ready: (page: Page) => Promise<unknown>): Promise<number> {
  const page = await app.start();
  await waitFor(() => ready(page), "the window to be ready");
  const figure = performance.timeOrigin + performance.now() - exec();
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
    launcher: () => startAndStop(launcher, launcherExec, (page) => page.evaluate(libraryIsUsable, INSTANCES)),
    floor: () => startAndStop(empty, emptyExec, (page) => page.evaluate(isComplete)),
  };
});
