import { hosts } from "../stand-in";
import { Backend } from "../stand-in/services/accounts";
import { expect, signIn, test, waitFor } from "./rig";

test("a player answers, cancels, blocks, unblocks and sends friend requests, and sets their status and privacy", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const player = await signIn(drive, standIn);
  await drive.stop();
  const page = await app.start();
  const friends = page.role("region", "Friends");
  const backend = standIn.service(Backend);
  const names = (relation: "friends" | "incoming" | "outgoing" | "blocked") =>
    backend.friendsOf(player)[relation].map(({ name }) => name);

  await friends.label("JuniperFox, Playing Skyward Isles").shown();
  await friends.label("EmberQuill, Busy").shown();

  await friends.button("Accept request from PebbleMoth").click();
  await friends.label("PebbleMoth, Offline").shown();
  expect(names("friends")).toContain("PebbleMoth");

  await friends.button("Cancel request · Fernwhistle").click();
  await friends.text("Fernwhistle").gone();
  expect(names("outgoing")).toEqual([]);

  await friends.label("TidalOtter, Online").rightClick();
  await page.role("menu", "Actions for TidalOtter").role("menuitem", "Block").click();
  await friends.label("TidalOtter, Blocked").shown();
  await friends.button("Unblock · TidalOtter").click();
  await friends.text("TidalOtter").gone();
  expect(names("blocked")).toEqual([]);

  await friends.button("Add friend").click();
  await page.type("Cobalt_Wren");
  await friends.button("Send friend request to Cobalt_Wren").click();
  await friends.text("Pending").shown();
  expect(names("outgoing")).toEqual(["Cobalt_Wren"]);

  await page.role("region", "Player skin").button("Account menu for Aspen_Vale").click();
  await page.role("menuitem").containing("Online").click();
  await page.role("menuitemradio", "Busy").click();
  await waitFor(() => backend.friendsOf(player).availability === "busy");

  await page.button("Launcher settings").click();
  const settings = page.role("dialog", "Settings");
  await settings.role("switch", "Allow friend requests").click();
  await settings.button("Apply changes").click();
  await waitFor(() => !backend.friendsOf(player).privacy.requests);
  expect(backend.friendsOf(player).privacy.visible).toBe(true);
});

test("without the friends service the panel says so plainly", async ({ keyring: _, app, drive, standIn }) => {
  await signIn(drive, standIn);
  await drive.stop();
  standIn.faults.status(hosts.backend, 503);
  const page = await app.start();
  await page.role("region", "Friends").text("Friends service unavailable.").shown();
});

test("a friend request is answered from the notification centre", async ({ keyring: _, app, drive, standIn }) => {
  const player = await signIn(drive, standIn);
  await drive.stop();
  const page = await app.start();
  await page.button(/^Notification center, \d+ pending$/).click();
  const notices = page.role("list", "Notifications");
  await notices.role("listitem").containing("PebbleMoth").css(".player-head").shown();
  await notices.button("Decline request from PebbleMoth").click();
  await waitFor(
    () =>
      !standIn
        .service(Backend)
        .friendsOf(player)
        .incoming.some(({ name }) => name === "PebbleMoth"),
  );
  await notices.text("PebbleMoth").gone();
});

test("in a narrow window a new request's preview leaves the breadcrumb the page's whole name", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  await signIn(drive, standIn);
  await drive.stop();
  const page = await app.start();
  await page.resize(760, 600);
  const bar = await waitFor(
    () =>
      page.evaluate(() => {
        const trigger = document.querySelector<HTMLElement>(".notification-trigger[data-expanded]");
        const crumb = document.querySelector<HTMLElement>(".breadcrumb [aria-current]")!;
        // Measured once the trigger has opened out to its full padding.
        if (window.innerWidth !== 760 || !trigger || getComputedStyle(trigger).paddingLeft !== "12px") return undefined;
        // The text's own width, against the box that shows it: a scroll width is rounded and may hide a cut letter.
        const measure = document.createElement("canvas").getContext("2d")!;
        measure.font = getComputedStyle(crumb).font;
        const cut = measure.measureText(crumb.textContent ?? "").width > crumb.getBoundingClientRect().width + 0.5;
        return { crumb: crumb.textContent, cut };
      }),
    "the preview open at 760 px",
  );
  expect(bar).toEqual({ crumb: "Overview", cut: false });
});
