/** The sign-in window, which automation cannot reach: the real pointer picks a player in it. */
import type { StandIn } from "../../stand-in";
import { hosts } from "../../stand-in";
import { waitFor } from "../../rig/wait";
import type { Desktop, DesktopWindow } from "./desktop";
import type { Page } from "./page";

export const SIGN_IN_TITLE = "Sign in with Microsoft — Project Velmor";

/** The player that `pickSecondPlayer` signs in. */
export const SECOND_PLAYER = "JuniperFox";

export async function openSignInWindow(page: Page, desktop: Desktop): Promise<DesktopWindow> {
  await page.button("Account menu").nth(0).click();
  await page.role("menuitem").containing("Add account").click();
  return desktop.waitForWindow(SIGN_IN_TITLE);
}

/** Keeps clicking where the second player's button will be, until the page has loaded and taken the click. */
export async function pickSecondPlayer(desktop: Desktop, window: DesktopWindow, standIn: StandIn): Promise<void> {
  await waitFor(async () => {
    await desktop.xdotool("mousemove", "--window", window.id, 500, 390, "click", 1).catch(() => {});
    return standIn.requests(`${hosts.microsoft_login}/choose`).length > 0;
  }, "a player to be picked");
}
