import { expect, test, waitFor, type Desktop, type Locator, type Page } from "./rig";

interface Point {
  x: number;
  y: number;
}

/** Adds an empty group from the board's own button and waits for it to show. */
async function newGroup(page: Page, name: string): Promise<Locator> {
  const instances = page.role("region", "Instances");
  await instances.button("New group").click();
  await page.type(name);
  await page.press("Enter");
  const group = instances.role("region", name);
  await group.shown();
  return group;
}

/**
 * Carries what lies under `from` to `to` with the real pointer and lets go once `arrived`. The board looks for a target
 * as the pointer moves, so the hand keeps it moving by a pixel while it waits.
 */
async function carry(desktop: Desktop, from: Point, to: Point, arrived: () => Promise<unknown>, what: string) {
  await desktop.xdotool("mousemove", "--sync", from.x, from.y, "mousedown", 1);
  for (let step = 1; step <= 12; step++) {
    const share = step / 12;
    await desktop.xdotool("mousemove", "--sync", from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share);
  }
  let nudge = 0;
  await waitFor(async () => {
    nudge = 1 - nudge;
    await desktop.xdotool("mousemove", "--sync", to.x + nudge, to.y - nudge);
    return arrived();
  }, what);
  await desktop.xdotool("mouseup", 1);
}

test("instances move between groups from the keyboard and by pointer, and the groups survive a restart", async ({
  app,
  drive,
}) => {
  for (const name of ["Alpha", "Beta"]) await drive.call("create_instance", { name, gameVersion: "1.21.1" });
  await drive.stop();
  const page = await app.start();
  const instances = page.role("region", "Instances");
  await newGroup(page, "Favourites");

  // By keyboard: the tile's menu, the submenu and the group.
  await instances.button("More actions for Beta").click();
  await page.role("menuitem", "Move to group").click();
  await page.press("ArrowRight");
  // Enter goes to whichever item has the focus, so the focus must first have reached the group.
  await waitFor(
    async () => (await page.focused.attribute("role")) === "menuitemradio",
    "the submenu to take the focus",
  );
  expect(await page.focused.innerText()).toContain("Favourites");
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

/** The names of the tiles in a group, in the order shown. */
const tileNames = (group: Locator) =>
  group.evaluate((region) =>
    [...region.querySelectorAll(".instance-tile-open strong")].map((name) => name.textContent ?? ""),
  );

test("the board moves instances between groups by the real pointer and by keyboard, and keeps the order", async ({
  app,
  desktop,
  drive,
}) => {
  for (const name of ["Alpha", "Beta", "Gamma"]) await drive.call("create_instance", { name, gameVersion: "1.21.1" });
  await drive.stop();
  const page = await app.start();
  const instances = page.role("region", "Instances");
  const favourites = await newGroup(page, "Favourites");
  const dropArea = favourites.css(".group-drop-area");

  // The hand's own pointer: pressed on the tile, carried across to the empty group, held until it shows as the target.
  const from = await instances
    .role("region", "Ungrouped")
    .button(/^Alpha/)
    .onScreen();
  const to = await dropArea.onScreen();
  await carry(desktop, from, to, () => dropArea.attribute("data-drop-target"), "the empty group to show as the target");
  await waitFor(async () => (await tileNames(favourites)).join() === "Alpha", "Alpha to land in Favourites");
  expect(await tileNames(instances.role("region", "Ungrouped"))).toEqual(["Beta", "Gamma"]);

  // Space picks the tile up, an arrow carries it onto the entry above, and Space drops it there.
  await instances
    .role("region", "Ungrouped")
    .button(/^Beta/)
    .evaluate((button) => button.focus());
  await page.press("Space");
  await page.css("[data-dragging]").shown();
  await page.press("ArrowUp");
  await waitFor(() => favourites.css("[data-insert-before]").count(), "Alpha to show where Beta will land");
  await page.press("Space");
  await waitFor(async () => (await tileNames(favourites)).join() === "Beta,Alpha", "Beta to land before Alpha");

  // Escape puts a picked-up tile back and changes nothing.
  await favourites.button(/^Alpha/).evaluate((button) => button.focus());
  await page.press("Space");
  await page.css("[data-dragging]").shown();
  await page.press("ArrowDown", "Escape");
  await page.css("[data-dragging]").gone();
  expect(await tileNames(favourites)).toEqual(["Beta", "Alpha"]);

  await app.restart();
  const again = app.page.role("region", "Instances");
  await again.role("region", "Favourites").shown();
  await again.role("region", "Favourites").button(/^Beta/).shown();
  expect(await tileNames(again.role("region", "Favourites"))).toEqual(["Beta", "Alpha"]);
  expect(await tileNames(again.role("region", "Ungrouped"))).toEqual(["Gamma"]);
});

/** The names of the group headings, in the order shown, without the stand-in that marks where a carried one was. */
const headingNames = (instances: Locator) =>
  instances.evaluate((region) =>
    [...region.querySelectorAll(".group-board-section:not([aria-hidden]) .group-handle")].map(
      (handle) => handle.getAttribute("aria-label") ?? "",
    ),
  );

test("group headings change order by keyboard and by the real pointer, and the order survives a restart", async ({
  app,
  desktop,
  drive,
}) => {
  await drive.call("create_instance", { name: "Alpha", gameVersion: "1.21.1" });
  await drive.stop();
  const page = await app.start();
  const instances = page.role("region", "Instances");
  // Each new group goes to the top, so these stand as Cats, Birds, then Ungrouped.
  for (const name of ["Birds", "Cats"]) await newGroup(page, name);
  const order = async () => (await headingNames(instances)).map((label) => label.replace("Reorder ", "")).join();
  expect(await order()).toBe("Cats,Birds,Ungrouped");

  // Space picks the heading up by its handle, an arrow carries it past the next one, and Space drops it there.
  await instances.button("Reorder Cats").evaluate((button) => button.focus());
  await page.press("Space");
  await page.css(".group-board-section[data-dragging]").shown();
  await page.press("ArrowDown");
  await waitFor(async () => (await order()) === "Birds,Cats,Ungrouped", "Cats to make way below Birds");
  await page.press("Space");
  await page.css(".group-board-section[data-dragging]").gone();
  expect(await order()).toBe("Birds,Cats,Ungrouped");
  expect(await page.focused.attribute("aria-label")).toBe("Reorder Cats");

  // The pointer carries Ungrouped by its handle up past the middle of the top heading.
  const from = await instances.button("Reorder Ungrouped").onScreen();
  const birds = await instances.button("Reorder Birds").onScreen();
  const to = { x: from.x, y: birds.y - 12 };
  await carry(
    desktop,
    from,
    to,
    async () => (await order()) === "Ungrouped,Birds,Cats",
    "Ungrouped to make way at the top",
  );
  await page.css(".group-board-section[data-dragging]").gone();
  expect(await order()).toBe("Ungrouped,Birds,Cats");

  await app.restart();
  const again = app.page.role("region", "Instances");
  await again.role("region", "Cats").shown();
  expect((await headingNames(again)).join()).toBe("Reorder Ungrouped,Reorder Birds,Reorder Cats");
});
