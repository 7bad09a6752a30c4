/** The library's cards, as a player uses them with the real pointer. */
import { expect, test } from "./rig";

test("a right click on a card opens its actions at the pointer, and they act on that instance", async ({ page }) => {
  for (const name of ["Skyblock", "Creative"]) await page.command("create_instance", { name, gameVersion: "1.21.1" });
  const card = page.css(".instance-tile").containing("Creative");
  await card.shown();

  await card.rightClick();
  await page.role("menuitem").containing("Manage Instance").shown();
  // Beside the pointer, which stood in the card's middle; the "more" button's menu would open at the card's edge.
  const offset = await page.evaluate(() => {
    const tile = [...document.querySelectorAll(".instance-tile")].find((element) =>
      element.textContent?.includes("Creative"),
    );
    const menu = document.querySelector("[role=menu]");
    if (!tile || !menu) return undefined;
    const [from, to] = [tile.getBoundingClientRect(), menu.getBoundingClientRect()];
    return Math.round(to.left - (from.left + from.width / 2));
  });
  expect(offset).toBeGreaterThanOrEqual(-2);
  expect(offset).toBeLessThanOrEqual(8);

  await page.role("menuitem").containing("Manage Instance").click();
  await page.role("heading", "Creative").shown();
});

test("without a network, a keyring or a tray, the first screen says what the launcher cannot do", async ({ app }) => {
  app.offline = true;
  const page = await app.start();
  const limits = page.role("list", "What this desktop lacks");
  await limits.text("You’re offline. Signing in, downloads and Discover need a connection.").shown();
  await limits.text("No secure storage was found, so a sign-in lasts only until you quit.").shown();
  await limits.text("This desktop has no tray, so the window stays open while you play.").shown();
  expect(await limits.role("listitem").count()).toBe(3);
  await page.text("No instances yet").shown();
  await page.text("Offline").shown();
});
