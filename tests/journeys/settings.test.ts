import { expect, test, waitFor } from "./rig";

test("launcher settings apply, reset and are discarded on closing", async ({ page }) => {
  await page.button("Launcher settings").click();
  const dialog = page.role("dialog", "Settings");
  await dialog.role("radiogroup", "When Minecraft starts").role("radio", "Keep open").click();
  await dialog.role("combobox", "Automatically clean up").click();
  await page.role("option", "Never").click();
  await dialog.button("Advanced JVM arguments").click();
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

test("the sidebar marks the section being read, down to the last one", async ({ page }) => {
  await page.button("Launcher settings").click();
  const dialog = page.role("dialog", "Settings");
  const sections = dialog.role("navigation", "Settings sections");
  await dialog.button("Advanced JVM arguments").shown();
  expect(await sections.button(/Accounts/).attribute("aria-current")).toBe("true");

  // Scrolled by hand rather than from the sidebar, which would mark its choice at once.
  await dialog.css(".settings-scroll").evaluate((scroll) => scroll.scrollTo({ top: scroll.scrollHeight }));
  await waitFor(
    async () => (await sections.button(/Updates/).attribute("aria-current")) === "true",
    "Updates to be marked",
  );
  expect(await sections.button(/Accounts/).attribute("aria-current")).toBeNull();

  await dialog.css(".settings-scroll").evaluate((scroll) => scroll.scrollTo({ top: 0 }));
  await waitFor(async () => (await sections.button(/Accounts/).attribute("aria-current")) === "true", "Accounts again");
});

test("the memory slider shows the chosen range while the pointer rests on it", async ({ page }) => {
  await page.button("Launcher settings").click();
  const dialog = page.role("dialog", "Settings");
  await dialog.role("radiogroup", "Memory allocation").role("radio", "Custom").click();
  await dialog.css(".memory-slider-track").hover();
  await page.text(/^Memory allocation [\d.]+–[\d.]+ GiB\./).shown();
});
