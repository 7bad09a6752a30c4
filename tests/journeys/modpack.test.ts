import { Catalogue } from "../stand-in/catalogue";
import { test } from "./rig";
import type { Page } from "./rig/page";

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

  await page.role("link", "Discover").click();
  await page.role("tab", "Modpacks").click();
  await page.role("searchbox", "Search modpacks").fill("Emberfall");
  await page.role("list", "Projects").role("listitem").containing("Emberfall").button("Install").click();
  const install = page.role("dialog", "Install modpack");
  await install.button("Create pack instance").click();
  await install.gone();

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
