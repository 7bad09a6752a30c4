import { writeFiles } from "../rig";
import { Catalogue } from "../stand-in/catalogue";
import { expect, test, type Locator } from "./rig";
import type { Page } from "./rig/page";

async function installPack(page: Page, title: string) {
  await page.role("link", "Discover").click();
  await page.role("tab", "Modpacks").click();
  await page.role("searchbox", "Search modpacks").fill(title);
  await page.role("list", "Projects").role("listitem").containing(title).button("Install").click();
  const install = page.role("dialog", "Install modpack");
  await install.button("Create pack instance").click();
  await install.gone();
}

/** Whether the element shows all of its text, none of it cut off. */
const readsWhole = (text: Locator) =>
  text.evaluate(
    (element) => element.scrollWidth <= element.clientWidth && element.scrollHeight <= element.clientHeight,
  );

const show = (page: Page, route: string) => page.evaluate((hash) => void (location.hash = hash), route);

test("a pack install pauses, stays paused through a restart, resumes, changes version and is unlinked", async ({
  app,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const mod = catalogue.add("ember-tools", { title: "Ember Tools", providers: ["modrinth"] });
  const first = catalogue.add("emberfall", {
    title: "Emberfall",
    type: "modpack",
    providers: ["modrinth"],
    pack: { files: [mod], overrides: { "config/version.txt": "1" } },
  });
  const second = first.project.addRelease({
    version: "2.0.0",
    pack: { files: [mod], overrides: { "config/version.txt": "2" } },
  });
  const download = standIn.faults.stall(mod.modrinth.url);
  const page = await app.start();

  await installPack(page, "Emberfall");

  const card = page.role("region", "Pack installation");
  await card.role("progressbar").shown();
  await download.reached();
  await page.button("Pause installation").click();
  await page.button("Resume installation").shown();
  const route = await page.evaluate(() => location.hash);

  await app.restart();
  await show(page, route);
  await page.role("heading", "Emberfall").shown();
  await page.button("Resume installation").shown();
  await page.button("Pause installation").gone();

  download.release();
  await page.button("Resume installation").click();
  // The newest release is the one offered first.
  await page.button(`Change modpack version, currently ${second.version}`).click();
  const change = page.role("dialog", "Change modpack version");
  await change.text(`Emberfall · Installed: ${second.version}`).shown();
  await change.button("Already installed").shown();
  await change.role("combobox", "Modpack version").click();
  await page.role("option", new RegExp(first.version.replaceAll(".", "\\."))).click();
  await change.button("Change version").click();
  await change.gone();
  await page.button(`Change modpack version, currently ${first.version}`).shown();

  await page.button("Unlink Emberfall").click();
  const unlink = page.role("alertdialog", "Unlink this modpack?");
  await unlink.button("Unlink modpack").click();
  await unlink.gone();
  await page.button("Unlink Emberfall").gone();
  await page.role("button", /^Change modpack version/).gone();
});

test("a file that only the website hands out holds a pack install until the right one reaches Downloads", async ({
  page,
  sandbox,
  standIn,
}) => {
  const catalogue = standIn.service(Catalogue);
  const free = catalogue.add("tidewater", { title: "Tidewater", providers: ["curseforge"] });
  const locked = catalogue.add("saltmarsh", { title: "Saltmarsh", providers: ["curseforge"], manualDownload: true });
  catalogue.add("coastline", {
    title: "Coastline",
    type: "modpack",
    providers: ["curseforge"],
    pack: { files: [free, locked] },
  });
  await installPack(page, "Coastline");

  const manual = page.role("region", "Manual downloads");
  await manual.text("0 / 1").shown();

  // In the smallest window the pill leaves the breadcrumb room for the page's name, and the tile tells its status whole.
  await page.resize(760, 600);
  await page.role("link", "Discover").click();
  await page.role("tab", "Modpacks").click();
  await page.role("searchbox", "Search modpacks").fill("Coastline");
  await page.role("list", "Projects").role("listitem").containing("Coastline").css(".result-title").nth(0).click();
  await page.role("button", "Back to results").shown();
  expect(await readsWhole(page.role("navigation", "Breadcrumb").css("[aria-current=page]"))).toBe(true);
  await page.role("link", "Project Velmor home").click();
  const tile = page.css(".instance-tile").containing("Coastline");
  await tile.shown();
  expect(await readsWhole(tile.text("Waiting for manual downloads"))).toBe(true);
  await tile.click();

  const { fileName, bytes } = locked.curseforge;
  await manual.text(fileName).shown();
  await manual.role("link", "Download Saltmarsh from CurseForge").shown();
  // Browsers keep an earlier file of the same name and number the new one.
  const dot = fileName.lastIndexOf(".");
  writeFiles(sandbox.downloads, { [`${fileName.slice(0, dot)} (1)${fileName.slice(dot)}`]: bytes });
  await manual.gone();
  await page
    .role("navigation", "Instance sections")
    .role("link", /^Content/)
    .click();
  await page.text("No extra mods added").shown();
  await page.role("combobox", "Content source").click();
  await page.role("option", "Included files").click();
  await page.role("row").containing("Saltmarsh").shown();
  await page.role("row").containing("Tidewater").shown();
});
