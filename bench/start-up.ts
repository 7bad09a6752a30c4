/**
 * From exec to a library of 200 instances that takes clicks, in the real window with animations off, against an empty
 * WebKitGTK window started the same way. Each page notes its own moment, which is read afterwards.
 */
import { once } from "node:events";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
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
 * An empty page that, once loaded, sends the moment to `port` on loopback. A window for a driver shows a blank page
 * whatever it is asked to open, so the empty window runs without one.
 */
function emptyPage(port: number): string {
  const moment = "String(performance.timeOrigin + performance.now())";
  const report = `fetch("http://127.0.0.1:${port}/", { method: "POST", mode: "no-cors", body: ${moment} })`;
  return `<!doctype html><title>Empty</title><script>addEventListener("load", () => ${report})</script>`;
}

/**
 * A script that notes the moment just before it becomes `program`, so that a figure runs from exec: starting a process
 * from this one, which holds the stand-in, is the rig's cost. Gives the script, and a reader of the latest moment.
 */
function throughNote(sandbox: Sandbox, program: string, args = '"$@"'): [string, () => number] {
  const [script, note] = [
    join(sandbox.root, `exec-${basename(program)}`),
    join(sandbox.root, `exec-${basename(program)}.time`),
  ];
  writeFileSync(script, `#!/bin/bash\nprintf %s "$EPOCHREALTIME" > "${note}"\nexec "${program}" ${args}\n`, {
    mode: 0o755,
  });
  return [script, () => Number(readFileSync(note, "utf8")) * 1000];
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

/** The moments that the empty pages send, in the order they arrive. */
async function listenForMoments(): Promise<{ port: number; next: () => Promise<number> }> {
  const waiting: ((moment: number) => void)[] = [];
  const server = createServer((request, response) => {
    let body = "";
    request.on("data", (chunk: Buffer) => (body += chunk.toString()));
    request.on("end", () => {
      response.end();
      waiting.shift()?.(Number(body));
    });
  });
  server.listen(0, "127.0.0.1").unref();
  await once(server, "listening");
  const { port } = server.address() as AddressInfo;
  return {
    port,
    next: () => new Promise((resolve) => waiting.push(resolve)),
  };
}

await benchmark(async ({ drive, sandbox }) => {
  for (let index = 0; index < INSTANCES; index++) await createInstance(drive, `Instance ${index + 1}`);
  await drive.stop();

  // WebKitGTK turns off the page's animations with GTK's, as reduced motion.
  mkdirSync(join(sandbox.home, ".config/gtk-3.0"), { recursive: true });
  writeFileSync(join(sandbox.home, ".config/gtk-3.0/settings.ini"), "[Settings]\ngtk-enable-animations=false\n");
  const desktop = await Desktop.start(sandbox);

  const launcher = new App(desktop);
  const [launcherScript, launcherExec] = throughNote(sandbox, builtProgram(launcher.program));
  launcher.program = launcherScript;
  const reducedMotion = () => matchMedia("(prefers-reduced-motion: reduce)").matches;
  if (!(await (await launcher.start()).evaluate(reducedMotion))) throw new Error("The page's animations are on");
  await launcher.stop();
  await launcher.close();

  const moments = await listenForMoments();
  const page = join(sandbox.root, "empty.html");
  writeFileSync(page, emptyPage(moments.port));
  const libraries = await sandbox.run("pkg-config", ["--variable=libdir", "webkit2gtk-4.1"]);
  const browser = join(libraries.trim(), "webkit2gtk-4.1/MiniBrowser");
  const [emptyScript, emptyExec] = throughNote(sandbox, browser, `"file://${page}"`);
  // Without a GPU the launcher tells WebKit to draw on the CPU and to leave GL alone, which starts it sooner; the empty
  // window is told the same.
  const sameDrawing = existsSync("/dev/dri")
    ? {}
    : {
        WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1",
        WEBKIT_DISABLE_COMPOSITING_MODE: "1",
        WEBKIT_DISABLE_DMABUF_RENDERER: "1",
        WEBKIT_WEB_RENDER_DEVICE_FILE: "/dev/null",
      };
  const emptyWindow = async () => {
    const loaded = moments.next();
    const window = sandbox.spawn(emptyScript, [], sameDrawing);
    const ended = once(window, "exit");
    const early = ended.then(([code]) =>
      Promise.reject(new Error(`The empty window ended with ${code} before it loaded`)),
    );
    const figure = (await Promise.race([loaded, early])) - emptyExec();
    window.kill("SIGTERM");
    await ended;
    return figure;
  };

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
    floor: emptyWindow,
  };
});
