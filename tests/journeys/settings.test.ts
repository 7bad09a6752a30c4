import { expect, test } from "./rig";

test("launcher settings apply, reset and are discarded on closing", async ({ page }) => {
  await page.button("Launcher settings").click();
  const dialog = page.role("dialog", "Settings");
  await dialog.role("radiogroup", "When Minecraft starts").role("radio", "Keep open").click();
  await dialog.role("combobox", "Automatically clean up").click();
  await page.role("option", "Never").click();
  await dialog.label("Additional JVM arguments").fill("-Dvelmor.test=1");
  await dialog.button("Apply changes").click();
  await dialog.text("Changes saved.").shown();
  const { ok: saved } = await page.command("launcher_settings");
  expect(saved).toMatchObject({ minimizeOnLaunch: false, cacheRetentionDays: null, jvmArgs: ["-Dvelmor.test=1"] });

  await dialog.role("radiogroup", "When Minecraft starts").role("radio", "Minimize").click();
  await dialog.button("Reset changes").click();
  expect(
    await dialog.role("radiogroup", "When Minecraft starts").role("radio", "Keep open").attribute("aria-checked"),
  ).toBe("true");

  await dialog.role("radiogroup", "Window mode").role("radio", "Fullscreen").click();
  await dialog.button("Close settings").click();
  await page.role("alertdialog", "Discard unsaved changes?").button("Discard changes").click();
  await dialog.gone();
  const { ok: kept } = await page.command("launcher_settings");
  expect(kept).toMatchObject({ window: { fullscreen: false } });
});
