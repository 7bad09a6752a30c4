import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { createInstance } from "../rig";
import { Catalogue } from "../stand-in/catalogue";
import { test } from "./rig";

test("an update of a mod is found, previewed with its new dependency, and applied", async ({ app, drive, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const old = catalogue.add("ember-lamps", {
    title: "Ember Lamps",
    providers: ["modrinth"],
    fileName: "ember-lamps-1.0.0.jar",
  });
  const created = await createInstance(drive, "Embers");
  const instance = await drive.call<Instance>("save_instance", {
    instance: { ...created, loader: { kind: "fabric", version: "0.16.10" } },
  });
  await drive.call("install_modrinth_mod", { id: instance.id, version: old.modrinth.id });
  const library = catalogue.add("ember-core", { title: "Ember Core", providers: ["modrinth"] });
  old.project.addRelease({ version: "1.2.0", fileName: "ember-lamps-1.2.0.jar", requires: [library.project] });
  await drive.stop();
  const page = await app.start();

  await page.evaluate((hash) => void (location.hash = hash), `#/instances/${instance.id}?tab=mods`);
  await page.button("Update available · 1.2.0").shown();
  await page.button("Update all (1)").click();
  const dialog = page.role("dialog", "Mod updates");
  await dialog.button("Required dependencies (1)").click();
  await dialog.text(/^Ember Core/).shown();
  await dialog.button("Update all").click();
  await page.text("Mod updated").shown();
  await dialog.gone();
  await page.role("row").containing("Ember Core").shown();
  await page.role("row").containing("Ember Lamps").containing("1.2.0").shown();
});
