/**
 * From exec to the first painted frame of a library of 200 instances that takes clicks, in the real window, with
 * motion on and with reduced motion, against a bare GTK window with a web view, started the same way, that paints the
 * same library from a static page of it. Both run as under a driver, their pages open to automation and the inspector
 * server on, and a driver attaches to each as it starts. Each page notes its own moment, and the names that it
 * painted then, which are read afterwards.
 */
import { once } from "node:events";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, extname, join } from "node:path";

import { App } from "../tests/journeys/rig/app";
import { Desktop } from "../tests/journeys/rig/desktop";
import type { Page } from "../tests/journeys/rig/page";
import { createInstance } from "../tests/rig/instances";
import { buildFolder, builtProgram } from "../tests/rig/paths";
import type { Sandbox } from "../tests/rig/sandbox";
import { waitFor } from "../tests/rig/wait";
import { benchmark, figureOf, floorProgram, median, relayedWindow } from "./rig";
import { spoiled } from "./rig/spoil";

const INSTANCES = 200;
/** The library's instances, by name, in the order of the names. */
const NAMES = Array.from({ length: INSTANCES }, (_, index) => `Instance ${index + 1}`).sort();
/** The launcher's side, as its checks name it. */
const LAUNCHER = "The launcher";
/** Where the launcher's page and its files come from. */
const PAGE_ORIGIN = "velmor://localhost/";

declare global {
  interface Window {
    /** The wall-clock moment, in milliseconds, at which the first frame of the usable library was painted. */
    usableAt?: number;
    /** The names of the instances that the library showed in that frame. */
    usableNames?: string[];
    /** The wall-clock moments of the page's stages that the note saw, each the first time it saw it. */
    startMoments?: Record<string, number>;
  }
}

/**
 * From now on, notes the moment at which the first frame that shows the library usable has been painted: the start-up
 * screen has gone, the library can take input, and it shows every instance. The moment is taken in a task that the
 * next frame's animation callback queues: the callback runs before that frame's style, layout and paint, the task
 * after them. Gives false if the library is usable already, as then that moment has passed unseen.
 */
function noteWhenLibraryIsPainted(count: number): boolean {
  const isUsable = () =>
    !document.getElementById("startup-screen") &&
    !document.getElementById("root")?.hasAttribute("inert") &&
    document.querySelectorAll(".instance-tile strong").length === count;
  if (isUsable()) return false;
  const moments: Record<string, number> = (window.startMoments = {});
  const stages: [string, () => boolean][] = [
    ["the first of the page's own elements", () => (document.getElementById("root")?.childElementCount ?? 0) > 0],
    ["the first instance", () => document.querySelector(".instance-tile strong") !== null],
    ["every instance", () => document.querySelectorAll(".instance-tile strong").length === count],
    ["the start-up screen gone", () => !document.getElementById("startup-screen")],
  ];
  const see = () => {
    for (const [stage, reached] of stages)
      if (!(stage in moments) && reached()) moments[stage] = performance.timeOrigin + performance.now();
  };
  moments["the driver's note"] = performance.timeOrigin + performance.now();
  see();
  const observer = new MutationObserver(() => {
    see();
    if (!isUsable()) return;
    observer.disconnect();
    window.usableNames = [...document.querySelectorAll(".instance-tile strong")].map(({ textContent }) => textContent!);
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (window.usableAt = performance.timeOrigin + performance.now());
      channel.port2.postMessage(null);
    });
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  return true;
}

/**
 * The library as the launcher's window shows it, as a page of its own: its elements and styles with no script, and the
 * addresses of the files that they name. Its size is that of the window.
 */
function libraryAsPage(): { html: string; addresses: string[]; width: number; height: number } {
  const styles = [...document.styleSheets]
    .flatMap((sheet) => [...sheet.cssRules].map(({ cssText }) => cssText))
    .join("\n");
  const body = document.body.cloneNode(true) as HTMLElement;
  for (const script of body.querySelectorAll("script")) script.remove();
  const root = document.documentElement;
  const attributes = [...root.attributes].map(({ name, value }) => ` ${name}="${value.replaceAll('"', "&quot;")}"`);
  const head = `<head><meta charset="utf-8"><style>${styles}</style></head>`;
  const html = `<!doctype html><html${attributes.join("")}>${head}${body.outerHTML}</html>`;
  const named = [...html.matchAll(/url\((?:"|&quot;)?(.+?)(?:"|&quot;)?\)|src="([^"]+)"/g)].map(
    ([, style, source]) => style ?? source,
  );
  const addresses = [...new Set(named)].filter((address) => address && !address.startsWith("data:")) as string[];
  return { html, addresses, width: innerWidth, height: innerHeight };
}

/**
 * The page with every file of the launcher's own that it names taken in, from the build's page folder, which the
 * launcher serves them from.
 */
function selfContained({ html, addresses }: { html: string; addresses: string[] }): string {
  // The longest first, so that no address is replaced within another.
  for (const address of addresses.toSorted((a, b) => b.length - a.length)) {
    // A style may escape the characters of an address.
    const { href, pathname } = new URL(address.replaceAll(/\\(.)/g, "$1"), PAGE_ORIGIN);
    if (!href.startsWith(PAGE_ORIGIN)) throw new Error(`The library names ${address}, which is not the launcher's`);
    const type = { ".woff2": "font/woff2", ".svg": "image/svg+xml", ".png": "image/png" }[extname(pathname)];
    if (!type) throw new Error(`The library names ${address}, of a kind not known here`);
    const file = readFileSync(join(buildFolder, "page", decodeURIComponent(pathname)));
    html = html.replaceAll(address, `data:${type};base64,${file.toString("base64")}`);
  }
  return html;
}

/**
 * Notes the moment at which the first frame of the page has been painted, as `noteWhenLibraryIsPainted` notes it, and
 * the names of the instances that it shows, and sends the moment to the bare window.
 */
function sendWhenPainted(): void {
  const painted = (
    window as unknown as { webkit: { messageHandlers: Record<string, { postMessage(moment: number): void }> } }
  ).webkit.messageHandlers.painted;
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    window.usableNames = [...document.querySelectorAll(".instance-tile strong")].map(({ textContent }) => textContent!);
    channel.port1.onmessage = () =>
      painted?.postMessage((window.usableAt = performance.timeOrigin + performance.now()));
    channel.port2.postMessage(null);
  });
}

/**
 * The moments of a page's start, in milliseconds after its navigation began, which the page keeps: its document's
 * arrival and parsing, the arrival of its last script, and its first paint with content.
 */
function stagesOf(): [string, number][] {
  const [navigation] = performance.getEntriesByType("navigation") as PerformanceNavigationTiming[];
  const [painted] = performance.getEntriesByName("first-contentful-paint");
  const since = (at: number | undefined) => performance.timeOrigin + (at ?? NaN);
  const stages: [string, number][] = [
    ["the page's navigation", performance.timeOrigin],
    ["its document parsed", since(navigation?.domInteractive)],
    ["the first paint", since(painted?.startTime)],
    ...Object.entries(window.startMoments ?? {}),
    ["the painted library", window.usableAt ?? NaN],
  ];
  return stages.toSorted(([, a], [, b]) => a - b);
}

/** Fails unless `names` are those of the library's instances, each once. Only the launcher's rounds are spoiled. */
function checkLibrary(side: string, painted: string[] | undefined): void {
  const sorted = (side === LAUNCHER ? spoiled("painted-names", painted) : painted)?.toSorted() ?? [];
  if (sorted.length !== NAMES.length || sorted.some((name, index) => name !== NAMES[index]))
    throw new Error(`${side} painted a library of ${sorted.length} instances that is not the one made`);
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

/** The moments of the last start, in milliseconds from exec. */
let lastStages: [string, number][] = [];

/**
 * From exec to the moment that the page itself has for `ready`, read afterwards: so neither the driver's start, nor its
 * session, nor the polling for that moment, is in the figure.
 */
async function startAndStop(
  side: string,
  app: App,
  exec: () => number,
  ready: (page: Page) => Promise<number>,
): Promise<number> {
  const page = await app.start();
  const figure = (await ready(page)) - exec();
  checkLibrary(side, await page.evaluate(() => window.usableNames));
  lastStages = (await page.evaluate(stagesOf)).map(([stage, at]) => [stage, at - exec()]);
  await app.stop();
  // Lets the other window's driver take the port.
  await app.close();
  return figure;
}

await benchmark(async ({ drive, sandbox }) => {
  for (let index = 0; index < INSTANCES; index++) await createInstance(drive, `Instance ${index + 1}`);
  await drive.stop();

  // WebKitGTK turns the page's animations off with GTK's, as reduced motion.
  mkdirSync(join(sandbox.home, ".config/gtk-3.0"), { recursive: true });
  const setMotion = (motion: boolean) =>
    writeFileSync(join(sandbox.home, ".config/gtk-3.0/settings.ini"), `[Settings]\ngtk-enable-animations=${motion}\n`);
  const desktop = await Desktop.start(sandbox);

  const launcher = new App(desktop);
  const [launcherScript, launcherExec] = throughNote(sandbox, relayedWindow(sandbox, builtProgram(launcher.program)));
  launcher.program = launcherScript;
  const reducedMotion = () => matchMedia("(prefers-reduced-motion: reduce)").matches;
  let library = { html: "", addresses: [] as string[], width: 0, height: 0 };
  for (const motion of [true, false]) {
    setMotion(motion);
    const page = await launcher.start();
    if ((await page.evaluate(reducedMotion)) === motion) throw new Error(`The page's animations are ${!motion}`);
    await waitFor(
      () => page.evaluate((count) => document.querySelectorAll(".instance-tile strong").length === count, INSTANCES),
      "the library",
    );
    await page.evaluate(() => {
      window.usableNames = [...document.querySelectorAll(".instance-tile strong")].map(
        ({ textContent }) => textContent!,
      );
    });
    if (!motion) {
      library = await page.evaluate(libraryAsPage);
      checkLibrary("The copy of the library", await page.evaluate(() => window.usableNames));
    }
    await launcher.stop();
    await launcher.close();
  }

  const page = join(sandbox.root, "library.html");
  const painting = `<script>(${sendWhenPainted.toString()})()</script>`;
  writeFileSync(page, selfContained(library).replace(/<\/body>/, `${painting}</body>`));
  const program = await floorProgram("bare-view", ["webkit2gtk-4.1", "gtk+-3.0"]);
  // Started as the launcher is, by the same rig, the bare window is given "--automation" first.
  const bareApp = new App(desktop);
  const [bareScript, bareExec] = throughNote(
    sandbox,
    program,
    `"$@" ${library.width} ${library.height} file://${page}`,
  );
  bareApp.program = bareScript;
  /** The bare window as it runs with no driver, which it ends as it has painted. */
  const bareWindow = async () => {
    const window = sandbox.spawn(bareScript, []);
    let output = "";
    window.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
    const [code] = (await once(window, "exit")) as [number | null];
    if (code !== 0) throw new Error(`The bare window ended with ${code}`);
    return figureOf(output) - bareExec();
  };

  const painted = (motion: boolean) => {
    setMotion(motion);
    return startAndStop(LAUNCHER, launcher, launcherExec, async (page) => {
      if (!(await page.evaluate(noteWhenLibraryIsPainted, INSTANCES))) {
        throw new Error("The library was usable before its moment could be noted");
      }
      return waitFor(() => page.evaluate(() => window.usableAt), "the library to be painted");
    });
  };
  const bare = (motion: boolean) => {
    setMotion(motion);
    return startAndStop("The bare window", bareApp, bareExec, (page) =>
      waitFor(() => page.evaluate(() => window.usableAt), "the bare page to be painted"),
    );
  };
  const reduced = { launcher: [] as number[], floor: [] as number[] };
  const unattended: number[] = [];
  const stages = { launcher: [] as [string, number][][], floor: [] as [string, number][][] };
  /** The median moment of each stage, in the order of the last start. */
  const stagesAt = (side: [string, number][][]) =>
    (side.at(-1) ?? [])
      .map(([stage]) => {
        const moments = side.map((start) => start.find(([each]) => each === stage)?.[1] ?? NaN);
        return `${stage} ${median(moments).toFixed(0)}`;
      })
      .join(", ");
  const remark = () => {
    const [launcherFigure, floorFigure] = [median(reduced.launcher), median(reduced.floor)];
    const figures = `${launcherFigure.toFixed(1)} ms against ${floorFigure.toFixed(1)} ms`;
    return (
      `with reduced motion ${(launcherFigure / floorFigure).toFixed(2)} (${figures}); with reduced motion, ms from ` +
      `exec to the launcher's ${stagesAt(stages.launcher)}, to the bare window's ${stagesAt(stages.floor)}; ` +
      `with no driver attached and automation off the bare window took ${median(unattended).toFixed(1)} ms`
    );
  };

  return {
    measures: "exec to the first painted frame of a usable library of 200 instances, with motion on",
    floorIs:
      "a bare GTK window with a web view that paints the same library from one static page, started the same way, " +
      "under a driver",
    target: 2,
    rounds: 11,
    launcher: async () => {
      reduced.launcher.push(await painted(false));
      stages.launcher.push(lastStages);
      return painted(true);
    },
    floor: async () => {
      reduced.floor.push(await bare(false));
      stages.floor.push(lastStages);
      setMotion(true);
      unattended.push(await bareWindow());
      return bare(true);
    },
    remark,
  };
});
