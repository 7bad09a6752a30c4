/** The library's cards, as a player uses them with the real pointer. */
import { expect, test, waitFor } from "./rig";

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

/**
 * In the page: the empty library's heading and the bright shapes of its scene, those whose flat fill is light and
 * mostly opaque (the sun, the snow, the sun's path on the water), each by its box.
 */
function headingAndBrightShapes() {
  const hero = document.querySelector(".library-hero");
  const heading = hero?.querySelector("h3");
  if (!hero || !heading) return undefined;
  const edges = ({ left, top, right, bottom }: DOMRect) => ({ left, top, right, bottom });
  const luminance = (channels: number[]) => {
    const [r = 0, g = 0, b = 0] = channels.map((value) => {
      const share = value / 255;
      return share <= 0.04045 ? share / 12.92 : ((share + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const bright = [...hero.querySelectorAll("svg [fill]")].filter((shape) => {
    const style = getComputedStyle(shape);
    const channels = /^rgb\((\d+), (\d+), (\d+)\)$/.exec(style.fill)?.slice(1).map(Number);
    return channels && luminance(channels) >= 0.5 && Number(style.opacity) * Number(style.fillOpacity) >= 0.5;
  });
  return {
    heading: edges(heading.getBoundingClientRect()),
    shapes: bright.map((shape) => edges(shape.getBoundingClientRect())),
  };
}

type Box = Record<"left" | "top" | "right" | "bottom", number>;
const overlaps = (one: Box, other: Box) =>
  one.left < other.right && one.right > other.left && one.top < other.bottom && one.bottom > other.top;

test.for([
  [760, 600],
  [1000, 600],
  [1216, 668],
  [1600, 900],
] as const)(
  "the empty library's heading stands clear of its scene's bright shapes at %i × %i",
  async ([width, height], { page }) => {
    await page.text("No instances yet").shown();
    await page.resize(width, height);
    await waitFor(() => page.evaluate((width) => window.innerWidth === width, width), `the window at ${width} px`);
    const { heading, shapes } = (await page.evaluate(headingAndBrightShapes))!;
    expect(shapes.length).toBeGreaterThanOrEqual(3);
    expect(shapes.filter((shape) => overlaps(shape, heading))).toEqual([]);
  },
);
