/** Closing the main window from the window manager, as its title bar's close would, while edits are unsaved. */
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { signIn } from "../rig/sign-in";
import { expect, test, type Desktop, type Page } from "./rig";
import type { App } from "./rig/app";

const MAIN_TITLE = "Project Velmor";
const QUESTION = "Close without saving?";

/** Each screen that holds a working copy: how to edit it, undo the edit, and read the edit back. */
const SCREENS = {
  "instance settings": {
    async edit(page: Page) {
      await page.button("Open Skylands").click();
      await page.role("navigation", "Instance sections").role("link", "Settings").click();
      const form = page.role("form", "Instance settings");
      await form.label("Name").fill("Skylands Renamed");
      await form.text("Unsaved changes").shown();
    },
    revert: (page: Page) => page.role("form", "Instance settings").button("Revert changes").click(),
    async edited(page: Page) {
      const form = page.role("form", "Instance settings");
      await form.text("Unsaved changes").shown();
      return (await form.label("Name").value()) === "Skylands Renamed";
    },
    async saved(page: Page) {
      const { ok } = await page.command("instances");
      return (ok as Instance[]).some(({ name }) => name === "Skylands Renamed");
    },
  },
  "launcher settings": {
    async edit(page: Page) {
      await page.button("Launcher settings").click();
      const dialog = page.role("dialog", "Settings");
      await dialog.role("radiogroup", "Window mode").role("radio", "Fullscreen").click();
      await dialog.text("Unsaved changes").shown();
    },
    revert: (page: Page) => page.role("dialog", "Settings").button("Reset changes").click(),
    async edited(page: Page) {
      const dialog = page.role("dialog", "Settings");
      await dialog.text("Unsaved changes").shown();
      const fullScreen = dialog.role("radiogroup", "Window mode").role("radio", "Fullscreen");
      return (await fullScreen.attribute("aria-checked")) === "true";
    },
    async saved(page: Page) {
      const { ok } = await page.command("launcher_settings");
      return (ok as { window: { fullscreen: boolean } }).window.fullscreen;
    },
  },
};
type Screen = keyof typeof SCREENS;

async function editUnsaved(screen: Screen, app: App, ...[drive, standIn]: Parameters<typeof signIn>) {
  await signIn(drive, standIn);
  await drive.call<Instance>("create_instance", { name: "Skylands", gameVersion: "1.21.1" });
  await drive.stop();
  const page = await app.start();
  await SCREENS[screen].edit(page);
  return page;
}

/** Closes the window with no driver's session open, which would answer the page's leave warning itself. */
async function closeAsPlayer(app: App, desktop: Desktop): Promise<void> {
  await app.detach();
  await desktop.closeWindow(await desktop.waitForWindow(MAIN_TITLE));
}

test.for(Object.keys(SCREENS) as Screen[])(
  "closing the window with unsaved %s asks; keeping them keeps the window and the edit",
  async (screen, { keyring: _, app, desktop, drive, standIn }) => {
    const page = await editUnsaved(screen, app, drive, standIn);
    await closeAsPlayer(app, desktop);
    await desktop.pressUntilClosed(QUESTION, "Escape");
    await app.attach();
    expect(await SCREENS[screen].edited(page)).toBe(true);

    // With nothing unsaved, the window closes at once.
    await SCREENS[screen].revert(page);
    await page.text("Unsaved changes").gone();
    await closeAsPlayer(app, desktop);
    expect(await app.exited()).toMatchObject({ code: 0 });
  },
);

test.for(Object.keys(SCREENS) as Screen[])(
  "closing the window with unsaved %s and discarding them closes it without saving",
  async (screen, { keyring: _, app, desktop, drive, standIn }) => {
    await editUnsaved(screen, app, drive, standIn);
    await closeAsPlayer(app, desktop);
    await desktop.pressUntilClosed(QUESTION, "Tab", "Return");
    expect(await app.exited()).toMatchObject({ code: 0 });
    expect(await SCREENS[screen].saved(await app.start())).toBe(false);
  },
);

test("the page's own close control asks the same", async ({ keyring: _, app, desktop, drive, standIn }) => {
  const page = await editUnsaved("instance settings", app, drive, standIn);
  const control = await page.button("Close window").onScreen();
  await app.detach();
  await desktop.xdotool("mousemove", control.x, control.y, "click", 1);
  await desktop.pressUntilClosed(QUESTION, "Escape");
  await app.attach();
  expect(await SCREENS["instance settings"].edited(page)).toBe(true);
});
