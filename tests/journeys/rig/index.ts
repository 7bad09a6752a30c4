/** The fixtures of the journeys, on top of those of the command tests. */
import { join } from "node:path";

import { test as base } from "../../rig";
import { buildFolder } from "../../rig/paths";
import { App } from "./app";
import { Desktop } from "./desktop";
import type { Page } from "./page";

export * from "../../rig";
export type { Desktop, Page };
export type { Locator } from "./locator";
export { Tray } from "./tray";

interface Fixtures {
  desktop: Desktop;
  /** Not yet started, so that a journey can arrange things first. */
  app: App;
  /** The page of an `app` that is started at once. */
  page: Page;
}

export const test = base.extend<Fixtures>({
  desktop: async ({ sandbox }, use) => use(await Desktop.start(sandbox)),
  app: async ({ desktop, standIn, task }, use) => {
    const app = new App(desktop);
    await use(app);
    if (task.result?.state === "fail") {
      const file = join(buildFolder, "failed-journeys", `${task.name.replace(/\W+/g, "-").slice(0, 100)}.png`);
      await desktop.screenshot(file);
      console.error(`${app.stderr}\nThe screen at the end: ${file}`);
    }
    await app.close().catch((error) => standIn.errors.push(error));
  },
  page: async ({ app }, use) => use(await app.start()),
});
