/** The road from a new data directory to a game and back, as a player takes it. */
import { hosts } from "../stand-in";
import { expect, listFiles, test, waitFor, type Page } from "./rig";
import { openSignInWindow, pickSecondPlayer, SECOND_PLAYER, SIGN_IN_TITLE } from "./rig/sign-in";

test("a new player signs in, creates an instance, plays it with its logs, stops it and deletes it", async ({
  keyring: _,
  page,
  desktop,
  standIn,
  sandbox,
}) => {
  await page.text("No instances yet").shown();
  await pickSecondPlayer(desktop, await openSignInWindow(page, desktop), standIn);
  await page.button(`Account menu for ${SECOND_PLAYER}`).nth(0).shown();

  await page.role("main").button("Create an instance").click();
  await page.role("dialog").label("Instance name").fill("Skyblock");
  await page.role("dialog").button("Create instance").click();
  await page.role("heading", "Skyblock").shown();

  // Held back, so that the progress can be seen.
  const assets = standIn.faults.stall(`${hosts.game_assets}/*`, { times: 1 });
  await page.button("Launch options for Skyblock").click();
  await page.role("menuitem").containing("Launch with log window").click();
  await assets.reached();
  await page.role("progressbar").shown();
  assets.release();

  await page.switchWindow(() => location.search.includes("logInstance"));
  await page.role("main", "Instance logs").shown();
  await page.switchWindow(() => !location.search.includes("logInstance"));
  await page.button("Stop Skyblock").click();
  await page.button("Play Skyblock").shown();

  await page.role("link", "Play").click();
  await page.button("More actions for Skyblock").click();
  await page.role("menuitem").containing("Delete").click();
  await page.button("Delete instance").click();
  await page.text("No instances yet").shown();
  expect(listFiles(sandbox.trash)).not.toEqual([]);
});

/** Presses Tab until the control named `name` has the focus. */
async function tabTo(page: Page, name: string): Promise<void> {
  await waitFor(async () => {
    await page.press("Tab");
    const focused = () => {
      const element = document.activeElement as HTMLElement | null;
      return element?.getAttribute("aria-label") ?? element?.innerText;
    };
    return (await page.evaluate(focused)) === name;
  }, `the focus on ${name}`);
}

test("a new player signs in, creates an instance, plays it and stops it by keyboard alone", async ({
  keyring: _,
  page,
  desktop,
}) => {
  await page.text("No instances yet").shown();
  await tabTo(page, "Account menu");
  await page.press("Enter");
  await waitFor(() => page.evaluate(() => document.activeElement?.getAttribute("role") === "menuitem"), "the menu");
  await waitFor(async () => {
    await page.press("ArrowDown");
    return (await page.evaluate(() => (document.activeElement as HTMLElement | null)?.innerText)) === "Add account";
  }, "Add account");
  await page.press("Enter");
  // The sign-in window's page is out of automation's reach, so the real keyboard picks a player there. Which one it is
  // depends on how far that page had loaded when the keys were first pressed.
  await desktop.pressUntilClosed(SIGN_IN_TITLE, "Tab", "Return");
  await page
    .button(/^Account menu for /)
    .nth(0)
    .shown();

  await tabTo(page, "Create an instance");
  await page.press("Enter");
  await waitFor(() => page.evaluate(() => document.activeElement?.matches("[role=dialog] input")), "the name field");
  await page.type("Skyblock");
  await page.press("Enter");
  await page.role("heading", "Skyblock").shown();

  await tabTo(page, "Play Skyblock");
  await page.press("Enter");
  await page.button("Stop Skyblock").shown();
  expect(await page.focused.attribute("aria-label")).toBe("Stop Skyblock");
  await page.press("Enter");
  await page.button("Play Skyblock").shown();
});
