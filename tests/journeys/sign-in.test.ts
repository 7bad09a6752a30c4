import { REDIRECT_URI } from "../stand-in/services/accounts/tokens";
import { expect, test, waitFor } from "./rig";
import { openSignInWindow, pickSecondPlayer, SECOND_PLAYER, SIGN_IN_TITLE } from "./rig/sign-in";

test("a player closes the sign-in window, tries again and is signed in", async ({
  keyring: _,
  page,
  desktop,
  standIn,
}) => {
  await desktop.closeWindow(await openSignInWindow(page, desktop));
  await page.role("dialog").gone();

  await pickSecondPlayer(desktop, await openSignInWindow(page, desktop), standIn);

  await page.button(`Account menu for ${SECOND_PLAYER}`).nth(0).shown();
  await waitFor(async () => (await desktop.windows()).every(({ title }) => title !== SIGN_IN_TITLE));
  expect(standIn.requests(REDIRECT_URI)).toEqual([]);
});
