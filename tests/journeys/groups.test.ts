import { expect, test } from "./rig";

test("instances move between groups from the keyboard and by pointer, and the groups survive a restart", async ({
  app,
  drive,
}) => {
  for (const name of ["Alpha", "Beta"]) await drive.call("create_instance", { name, gameVersion: "1.21.1" });
  await drive.stop();
  const page = await app.start();
  const instances = page.role("region", "Instances");

  await instances.button("New group").click();
  await page.type("Favourites");
  await page.press("Enter");
  await instances.role("region", "Favourites").shown();

  // By keyboard: the tile's menu, the submenu and the group.
  await instances.button("More actions for Beta").click();
  await page.role("menuitem", "Move to group").click();
  await page.press("ArrowRight");
  await page.role("menuitemradio", "Favourites").shown();
  await page.press("Enter");
  await instances.role("region", "Favourites").button(/^Beta/).shown();

  // By pointer, from the instance's own page.
  await instances.button(/^Alpha/).click();
  await page.button("More instance actions").click();
  await page.role("menuitem", "Move to group").click();
  await page.role("menuitemradio", "Favourites").click();
  await page.role("link", "Project Velmor home").click();
  await instances
    .role("region", "Favourites")
    .button(/^Alpha/)
    .shown();

  await app.restart();
  const favourites = app.page.role("region", "Instances").role("region", "Favourites");
  await favourites.button(/^Alpha/).shown();
  expect(await favourites.button(/^Beta/).count()).toBe(1);
  expect(
    await app.page
      .role("region", "Ungrouped")
      .button(/^(Alpha|Beta)/)
      .count(),
  ).toBe(0);
});
