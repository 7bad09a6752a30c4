/** The storage panel of the launcher settings, against a data directory with real files in its shared store. */
import {
  closeSync,
  existsSync,
  linkSync,
  mkdirSync,
  openSync,
  readFileSync,
  truncateSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";

import { storeObject, storeObjectPath } from "../rig/content";
import { builtProgram, buildFolder } from "../rig/paths";
import { seededBytes, sha512 } from "../stand-in";
import { createInstance, expect, mountedProgram, test, waitFor, writeFiles, type Drive, type Page } from "./rig";

/** A mod in the shared store whose source is recorded, so that the launcher may offer to remove it. */
const storeMod = (drive: Drive, seed: string, size: number) => storeObject(drive, seededBytes(seed, size));

/** The launcher settings, open at their storage section. */
async function openStorage(page: Page) {
  await page.button("Launcher settings").click();
  const dialog = page.role("dialog", "Settings");
  await dialog
    .role("navigation", "Settings sections")
    .button(/Storage/)
    .click();
  return { dialog, card: dialog.role("region", "Storage usage") };
}

test("the storage panel reports the data directory and removes the unused mods it offers", async ({ app, drive }) => {
  const instances = [];
  for (let number = 1; number <= 7; number++) instances.push(await createInstance(drive, `World ${number}`));
  const used = storeMod(drive, "used", 40_000);
  mkdirSync(join(instances[0]!.directory, "mods"), { recursive: true });
  linkSync(storeObjectPath(drive, used), join(instances[0]!.directory, "mods", "used.jar"));
  const unused = [storeMod(drive, "unused one", 3072), storeMod(drive, "unused two", 1024)];
  await drive.stop();

  const page = await app.start();
  const { dialog, card } = await openStorage(page);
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

/** A file of that many bytes that takes no room on the disk. */
function sparseFile(path: string, bytes: number): void {
  mkdirSync(join(path, ".."), { recursive: true });
  closeSync(openSync(path, "w"));
  truncateSync(path, Math.round(bytes));
}

/**
 * In the page: what of the report card the dialog's scroll area cannot show in full, by the sizes, the column
 * headings and the folder button: wider than their boxes, on more than one line, or out of the area's sight.
 */
function cutParts() {
  const area = document.querySelector<HTMLElement>(".settings-scroll")!;
  const panel = document.querySelector<HTMLElement>(".storage-panel")!;
  const sight = area.getBoundingClientRect();
  const parts = [...document.querySelectorAll<HTMLElement>(".storage-card :is(th, td:not(:first-child), button)")];
  const lines = (element: HTMLElement) => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return new Set([...range.getClientRects()].filter(({ width }) => width > 0).map(({ top }) => Math.round(top))).size;
  };
  const cut = parts.filter((element) => {
    const box = element.getBoundingClientRect();
    return element.scrollWidth > element.clientWidth || lines(element) > 1 || box.right > sight.right;
  });
  return {
    shown: parts.length,
    cut: cut.map((element) => element.innerText),
    area: area.scrollWidth - area.clientWidth,
    panel: panel.scrollWidth - panel.clientWidth,
  };
}

test("in the smallest window the storage report fits its panel, with a long name cut and every size whole", async ({
  app,
  drive,
}) => {
  const GIB = 1024 ** 3;
  const named = ["Skyward Realms – The Floating Isles: Expedition Edition with Quests and Friends", "Skyblock"];
  for (const [index, name] of named.entries()) {
    const { directory } = await createInstance(drive, name);
    sparseFile(join(directory, "saves", "world.dat"), (3.6 - index) * GIB);
    const shared = storeObjectPath(drive, sha512(Buffer.from(name)));
    sparseFile(shared, (0.8 - index / 4) * GIB);
    mkdirSync(join(directory, "mods"));
    linkSync(shared, join(directory, "mods", "shared.jar"));
  }
  await drive.stop();

  const page = await app.start();
  await page.resize(760, 600);
  await waitFor(() => page.evaluate(() => window.innerWidth === 760), "the window at 760 px");
  const { card } = await openStorage(page);
  await card.text("3.6 GiB").shown();
  await card.text("819.2 MiB").shown();
  expect(await page.evaluate(cutParts)).toEqual({ shown: 8, cut: [], area: 0, panel: 0 });
  // The name gives way instead, cut short in its own column.
  const name = card.role("cell").containing("Skyward Realms");
  expect(await name.css(".truncate").evaluate((text) => text.scrollWidth > text.clientWidth)).toBe(true);
});

test("a folder that no instance names is shown with its size, and goes to the trash from its row", async ({
  app,
  drive,
}) => {
  const lost = await createInstance(drive, "Lost");
  await createInstance(drive, "Kept");
  sparseFile(join(lost.directory, "saves", "world.dat"), 5 * 1024 ** 2);
  const unstored = crypto.randomUUID();
  const games = join(drive.sandbox.dataDir, "games");
  mkdirSync(join(games, unstored));
  writeFileSync(join(games, unstored, ".velmor-pack-unstored"), unstored);
  await drive.stop();
  const library = join(drive.sandbox.dataDir, "instances.json");
  const stored = JSON.parse(readFileSync(library, "utf8")) as { instances: { id: string }[] };
  writeFileSync(library, JSON.stringify({ ...stored, instances: stored.instances.filter(({ id }) => id !== lost.id) }));

  const page = await app.start();
  const { dialog, card } = await openStorage(page);
  const row = card.role("row").containing(lost.id);
  await row.text(/No instance names it/).shown();
  await card.role("row").containing("Likely left by an interrupted installation.").shown();
  await page.resize(760, 600);
  await waitFor(() => page.evaluate(() => window.innerWidth === 760), "the window at 760 px");

  await row.button("Move to Trash").click();
  await dialog.text(`Moved ${lost.id} to Trash.`).shown();
  await waitFor(
    async () => !existsSync(lost.directory) && (await card.role("row").containing(lost.id).count()) === 0,
    "the row gone",
  );
  expect(existsSync(join(drive.sandbox.trash, lost.id))).toBe(true);
});

test("a deletion that cannot remove all of its folder says what is kept, and the storage panel shows it", async ({
  app,
  drive,
  sandbox,
}) => {
  const instance = await createInstance(drive, "Doomed");
  const shared = join(sandbox.root, "shared-world");
  writeFiles(shared, { "level.dat": "shared" });
  mkdirSync(join(instance.directory, "saves/Shared"), { recursive: true });
  // No trash: the folder is deleted for good, and the world mounted into it stops the deletion.
  writeFiles(sandbox.home, { ".local/share/Trash": "a file in the way" });
  await drive.stop();
  app.program = mountedProgram(
    sandbox,
    [["--bind", shared, join(instance.directory, "saves/Shared")]],
    builtProgram("velmor-test"),
  );

  const page = await app.start();
  await page.button("More actions for Doomed").click();
  await page.role("menuitem").containing("Delete").click();
  await page.button("Delete instance").click();
  const aside = join(sandbox.dataDir, "games", `.velmor-deleting-${instance.id}`);
  await page.text("Deleted “Doomed”").shown();
  await page.css("[data-sonner-toast]").containing(`kept as ${aside}, shown in Settings under Storage`).shown();
  await page.text("No instances yet").shown();
  await page.screenshot(join(buildFolder, "screens", "deletion-part-kept.png"));
  expect(readFileSync(join(shared, "level.dat"), "utf8")).toBe("shared");

  const { card } = await openStorage(page);
  await card.role("row").containing("What is left of a deleted instance").shown();
});
