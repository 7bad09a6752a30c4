import { hosts } from "../stand-in";
import { REDIRECT_URI } from "../stand-in/services/accounts/tokens";
import { expect, test, waitFor } from "./rig";

const TITLE = "Sign in with Microsoft — Project Velmor";

test("a player closes the sign-in window, tries again and is signed in", async ({
  keyring: _,
  page,
  desktop,
  standIn,
}) => {
  const openSignInWindow = async () => {
    await page.button("Account menu").nth(0).click();
    await page.role("menuitem").containing("Add account").click();
    return desktop.waitForWindow(TITLE);
  };

  await desktop.closeWindow(await openSignInWindow());
  await page.role("dialog").gone();

  const window = await openSignInWindow();
  // Automation cannot reach this window, so the real pointer keeps clicking where the second account will be.
  await waitFor(async () => {
    await desktop.xdotool("mousemove", "--window", window.id, 500, 390, "click", 1).catch(() => {});
    return standIn.requests(`${hosts.microsoft_login}/choose`).length > 0;
  });

  await page.button("Account menu for JuniperFox").nth(0).shown();
  await waitFor(async () => (await desktop.windows()).every(({ title }) => title !== TITLE));
  expect(standIn.requests(REDIRECT_URI)).toEqual([]);
});
