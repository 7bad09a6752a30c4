import { readdirSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { ContentRemoval } from "../../apps/desktop/ui/src/bridge/types/content";
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { createInstance, waitFor, writeFiles } from "../rig";
import { instanceWithChain, placeContent, WHOLE_CHAIN } from "../rig/content";
import { buildFolder } from "../rig/paths";
import { Catalogue } from "../stand-in/catalogue";
import { expect, test } from "./rig";
import type { Page } from "./rig/page";

const show = (page: Page, route: string) => page.evaluate((hash) => void (location.hash = hash), route);

/** Shows the page at both window sizes, once the notification centre's popup is open in full, and keeps a picture of
 * each in the build folder, to be looked at. */
async function pictureAtBothSizes(page: Page, name: string, picture: (file: string) => Promise<void>): Promise<void> {
  for (const [width, height] of [
    [1216, 668],
    [760, 600],
  ] as const) {
    await page.resize(width, height);
    const still = (wide: number) =>
      window.innerWidth === wide && document.getAnimations().every(({ playState }) => playState !== "running");
    await waitFor(() => page.evaluate(still, width), `the window at ${width} px, and the popup open in full`);
    await picture(join(buildFolder, "screens", `${name}-${width}x${height}.png`));
  }
}

test("a mod is installed with its dependency, disabled, removed with the mod requiring it, and restored", async ({
  app,
  drive,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const core = catalogue.add("lantern-core", { title: "Lantern Core", providers: ["modrinth"] });
  const mod = catalogue.add("glowing-paths", {
    title: "Glowing Paths",
    providers: ["modrinth"],
    requires: [core.project],
  });
  const created = await createInstance(drive, "Lanterns");
  const loader = { kind: "fabric", version: "0.16.10" };
  const instance = await drive.call<Instance>("save_instance", { instance: { ...created, loader } });
  await drive.stop();
  const page = await app.start();

  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("searchbox", "Search mods").fill("Glowing Paths");
  const row = page.role("list", "Projects").role("listitem").containing("Glowing Paths");
  await row.button("Install").click();
  const dialog = page.role("dialog", "Install mod");
  await dialog.button("Required dependency (1)").click();
  await dialog.text(/^Lantern Core/).shown();
  await dialog.button("Install mod").click();
  await dialog.gone();

  await show(page, `#/instances/${instance.id}/discover?type=mod&q=Glowing%20Paths`);
  await page.role("list", "Projects").button("✓ Installed").shown();

  await show(page, `#/instances/${instance.id}?tab=mods`);
  const modFile = mod.modrinth.fileName;
  const coreFile = core.modrinth.fileName;
  await page.role("row").containing("Lantern Core").button("Managed · 1").shown();
  await page.role("row").containing("Glowing Paths").text("Glowing Paths").hover();
  await page.css(".tooltip-content").containing(modFile).shown();
  await page.role("switch", `Enable ${modFile}`).click();
  await expect.poll(() => page.role("switch", `Enable ${modFile}`).attribute("aria-checked")).toBe("false");

  await page.button(`Remove ${coreFile}`).click();
  const removal = page.role("alertdialog", /^Remove /);
  await removal.text(/This mod requires it/).shown();
  await removal.label("Also remove the mod requiring it").click();
  await removal.button("Remove 2 mods").click();
  await page.text("Removed 2 items").shown();
  await page.role("row").containing("Glowing Paths").gone();
  await page.button("Undo").click();
  await page.text("Restored 2 items").shown();
  await page.role("row").containing("Glowing Paths").shown();
  await page.role("row").containing("Lantern Core").shown();
});

test("the focused row stays built, and focused, while the list scrolls it out of view", async ({ app, drive }) => {
  const created = await createInstance(drive, "Crowded");
  const loader = { kind: "fabric", version: "0.16.10" };
  const instance = await drive.call<Instance>("save_instance", { instance: { ...created, loader } });
  placeContent(
    instance,
    ...Array.from({ length: 80 }, (_, index) => ({ project: `crate${String(index).padStart(2, "0")}` })),
  );
  await drive.stop();
  const page = await app.start();
  await show(page, `#/instances/${instance.id}?tab=mods&content=mod`);

  await page.role("switch", "Enable crate00.jar").click();
  await expect.poll(() => page.focused.attribute("aria-label")).toBe("Enable crate00.jar");
  await page.evaluate(() => {
    const scroller = document.querySelector(".content-scroller .scroll-area-viewport")!;
    scroller.scrollTop = scroller.scrollHeight;
  });
  await page.role("row").containing("crate79").shown();
  await expect.poll(() => page.focused.attribute("aria-label")).toBe("Enable crate00.jar");
  await page.press("Space");
  await expect.poll(() => page.role("switch", "Enable crate00.jar").attribute("aria-checked")).toBe("true");
});

test("a start that could not put back a mod, because another file took its name, says so and undoes it once it is gone", async ({
  app,
  drive,
}) => {
  const instance = await instanceWithChain(drive);
  const { id, directory } = instance;
  const folder = join(directory, "mods/.removed");
  const { batch } = await drive.call<ContentRemoval>("remove_content", { id, kind: "mod", ...WHOLE_CHAIN });
  await drive.stop();
  // An undo that was cut short after its first file, and a new file under the add-on's name.
  renameSync(join(folder, `${batch}.json`), join(folder, `${batch}.restoring.json`));
  renameSync(join(folder, `${batch}-Base.jar`), join(directory, "mods/Base.jar"));
  writeFiles(directory, { "mods/addon.jar": "a newcomer" });
  const page = await app.start();

  await page.css(".notification-trigger[data-expanded]").containing("addon.jar wasn’t restored").shown();
  await page.button(/^Notification center/).click();
  const row = page.role("list", "Notifications").role("listitem").containing("addon.jar wasn’t restored");
  await row
    .text("Another file named addon.jar is in the mods folder of Test. Remove it and undo, or keep the removal.")
    .shown();
  await pictureAtBothSizes(page, "held-back-removal", (file) => page.screenshot(file));

  await row.button("Undo").click();
  await page
    .text(`Something named ${join(directory, "mods/addon.jar")} is in the way. Move or rename it, then try again`)
    .shown();
  rmSync(join(directory, "mods/addon.jar"));
  await row.button("Undo").click();
  await page.text("Restored addon.jar").shown();
  await page.text("No notifications").shown();
  expect(readdirSync(folder)).toEqual([]);
});

test("a removed file that its finish kept is shown with its reason, and goes to the Trash from the inbox", async ({
  app,
  desktop,
  drive,
}) => {
  const instance = await instanceWithChain(drive);
  const { id, directory } = instance;
  writeFiles(directory, { "mods/own.jar": "added by hand" });
  const { batch } = await drive.call<ContentRemoval>("remove_content", {
    id,
    kind: "mod",
    filename: "own.jar",
    includeDependents: false,
    expectedDependents: [],
    cleanupDependencies: [],
  });
  await drive.call("finish_mod_removal", { id, batch });
  await drive.stop();
  const page = await app.start();

  await page.css(".notification-trigger[data-expanded]").containing("own.jar was kept after its removal").shown();
  // Once its preview is over, as the inbox keeps it unread.
  await page.css(".notification-trigger[data-unread]").shown();
  await page.button(/^Notification center/).click();
  const row = page.role("list", "Notifications").role("listitem").containing("own.jar was kept after its removal");
  await row
    .text("It can’t be downloaded again. Undo to put it back in the mods folder of Test, or move it to the Trash.")
    .shown();
  await pictureAtBothSizes(page, "kept-removal", (file) => desktop.screenshot(file));

  await row.button("Move to Trash").click();
  await page.text("Moved own.jar to the Trash").shown();
  await page.text("No notifications").shown();
  expect(readdirSync(join(directory, "mods/.removed"))).toEqual([]);
  expect(readdirSync(drive.sandbox.trash).length).toBe(1);
});
