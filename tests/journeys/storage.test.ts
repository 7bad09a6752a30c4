/** The storage panel of the launcher settings, against a data directory with real files in its shared store. */
import { existsSync, linkSync, mkdirSync } from "node:fs";
import { join } from "node:path";

import { storeObject, storeObjectPath } from "../rig/content";
import { seededBytes } from "../stand-in";
import { createInstance, expect, test, waitFor, type Drive } from "./rig";

/** A mod in the shared store whose source is recorded, so that the launcher may offer to remove it. */
const storeMod = (drive: Drive, seed: string, size: number) => storeObject(drive, seededBytes(seed, size));

test("the storage panel reports the data directory and removes the unused mods it offers", async ({ app, drive }) => {
  const instances = [];
  for (let number = 1; number <= 7; number++) instances.push(await createInstance(drive, `World ${number}`));
  const used = storeMod(drive, "used", 40_000);
  mkdirSync(join(instances[0]!.directory, "mods"), { recursive: true });
  linkSync(storeObjectPath(drive, used), join(instances[0]!.directory, "mods", "used.jar"));
  const unused = [storeMod(drive, "unused one", 3072), storeMod(drive, "unused two", 1024)];
  await drive.stop();

  const page = await app.start();
  await page.button("Launcher settings").click();
  const dialog = page.role("dialog", "Settings");
  await dialog
    .role("navigation", "Settings sections")
    .button(/Storage/)
    .click();
  const card = dialog.role("region", "Storage usage");
  await card.text("Total used").shown();
  expect(await card.css("code").innerText()).toBe(drive.sandbox.dataDir);
  // Seven instances: five rows, and the other two behind a button.
  expect(await card.css("tbody tr").count()).toBe(5);
  await card.button("Show 2 more elements").click();
  expect(await card.css("tbody tr").count()).toBe(7);
  await card.button("Show less").click();

  await dialog.button("Clear · 4 KiB").click();
  const question = page.role("alertdialog", "Clear unused cached mods?");
  await question.text("Free 4 KiB by removing 2 unused cached mods.").shown();
  await question.button("Clear mods").click();
  await dialog.text("Freed 4 KiB.").shown();
  expect(unused.filter((name) => existsSync(storeObjectPath(drive, name)))).toEqual([]);
  expect(existsSync(storeObjectPath(drive, used))).toBe(true);
  // The refresh that follows finds nothing more to offer.
  const clear = dialog.button(/^Clear ·/);
  await waitFor(async () => (await clear.innerText()) === "Clear · 0 B", "nothing left to clear");
  expect(await clear.attribute("disabled")).not.toBeNull();
});
