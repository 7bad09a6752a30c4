import { hosts } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";
import { waitFor } from "../rig/wait";
import { expect, test } from "./rig";

test("a player searches both catalogues, opens a project and reads its versions", async ({ page }) => {
  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("list", "Projects").role("listitem").nth(0).shown();
  const first = page.role("list", "Projects").css(".result-title").nth(0);
  const title = await first.innerText();
  await first.click();
  await page.role("heading", title).shown();
  await page.role("tab", "Versions").click();
  await page.role("table").shown();
  expect(await page.role("table").role("row").count()).toBeGreaterThan(1);
  await page.button("Go back").click();
  await page.role("list", "Projects").shown();
});

test("without CurseForge access, Modrinth's projects are searched and opened as usual", async ({
  app,
  sandbox,
  standIn,
}) => {
  delete sandbox.env.VELMOR_CURSEFORGE_API_KEY;
  const page = await app.start();
  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("list", "Projects").role("listitem").nth(0).shown();
  await page.text("CurseForge isn’t configured in this build.").shown();
  expect(await page.role("list", "Projects").text("CurseForge").count()).toBe(0);
  await page.role("list", "Projects").css(".result-title").nth(0).click();
  await page.role("tab", "Versions").click();
  await page.role("table").shown();
  expect(standIn.requests((request) => request.host === hosts.curseforge_api)).toEqual([]);
});

test("a project by two authors in both catalogues is one row, whose page shows its creators and both catalogues", async ({
  app,
  standIn,
}) => {
  // Modrinth names the owner; CurseForge names both.
  standIn.service(Catalogue).add("twin-lamps", { title: "Twin Lamps", authors: ["robin", "sam"] });
  const page = await app.start();
  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("searchbox", "Search mods").fill("Twin Lamps");
  const rows = page.role("list", "Projects").role("listitem").containing("Twin Lamps");
  await rows.containing("Modrinth").containing("CurseForge").shown();
  expect(await rows.count()).toBe(1);

  await rows.button("Twin Lamps").click();
  const aside = page.role("complementary", "Project information");
  for (const name of ["robin", "sam"]) await aside.role("listitem").containing(name).css("[data-loaded] img").shown();
  await aside.role("link", "Modrinth").shown();
  await aside.role("link", "CurseForge").shown();
  expect(await aside.role("link", "Source code").count()).toBe(1);
});

test("while Modrinth fails, CurseForge's hits are still listed and the failure is told", async ({ app, standIn }) => {
  standIn.faults.status(`${hosts.modrinth_api}/v2/search*`, 503);
  const page = await app.start();
  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  const rows = page.role("list", "Projects").role("listitem");
  await rows.nth(0).shown();
  await page.text(/Retrying automatically\.$/).shown();
  expect(await rows.containing("CurseForge").count()).toBeGreaterThan(1);
  expect(await rows.containing("Modrinth").count()).toBe(0);
});

test("a Modrinth project whose file two CurseForge projects share stays apart from both", async ({ app, standIn }) => {
  const catalogue = standIn.service(Catalogue);
  const original = catalogue.add("echo-lamps", { title: "Echo Lamps", authors: ["robin"] });
  const copy = { title: "Echo Lamps", authors: ["robin"], providers: ["curseforge" as const] };
  catalogue.add("echo-lamps-copy", { ...copy, bytes: original.modrinth.bytes });
  const page = await app.start();
  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("searchbox", "Search mods").fill("Echo Lamps");
  const rows = page.role("list", "Projects").role("listitem").containing("Echo Lamps");
  await waitFor(async () => (await rows.count()) === 3, "the three hits apart");
  expect(await rows.containing("Modrinth").containing("CurseForge").count()).toBe(0);
});

/** In the page: what scrolls on Discover, and how wide a native scrollbar each one shows. */
function discoverScrolling(width: number) {
  if (window.innerWidth !== width) return undefined;
  const page = document.querySelector<HTMLElement>(".discover-page")!;
  const scrolling = [page, ...page.querySelectorAll<HTMLElement>("*")].filter((element) => {
    const { overflowY } = getComputedStyle(element);
    return element.scrollHeight > element.clientHeight && (overflowY === "auto" || overflowY === "scroll");
  });
  // Innermost first: the versions scroll inside the filters.
  const panels = ["game-versions", "filter-scroller", "results-scroller", "discover-page"];
  return scrolling.map((element) => {
    const style = getComputedStyle(element);
    const borders = parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    return {
      panel: panels.find((name) => element.closest(`.${name}`)),
      bar: element.offsetWidth - element.clientWidth - borders,
    };
  });
}

test("Discover fits the window, and its results, filters and versions scroll with no two bars side by side", async ({
  page,
}) => {
  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("list", "Projects").role("listitem").nth(0).shown();
  for (const [width, height] of [
    [1216, 668],
    [760, 600],
  ] as const) {
    await page.resize(width, height);
    const scrolling = await waitFor(() => page.evaluate(discoverScrolling, width), `the page at ${width} px`);
    expect(scrolling).toEqual([
      { panel: "results-scroller", bar: 0 },
      { panel: "filter-scroller", bar: 0 },
      { panel: "game-versions", bar: 0 },
    ]);
  }
  // How far the rows reach past the top is the viewport's alone: were it inherited, each scroll would restyle every row.
  const reach = await waitFor(() => page.role("list", "Projects").evaluate(rowsScrolledPast), "the rows to scroll");
  expect(reach).toEqual({ viewport: "80px", rows: "0px" });
});

/** In the page: scrolls the results 80 px and reads, once they have moved, how far the viewport and the rows say they reach. */
function rowsScrolledPast(list: HTMLElement) {
  const viewport = list.closest<HTMLElement>(".scroll-area-viewport")!;
  viewport.scrollTop = 80;
  const read = (element: Element) => getComputedStyle(element).getPropertyValue("--scroll-area-overflow-y-start");
  if (read(viewport) !== "80px") return undefined;
  return { viewport: read(viewport), rows: read(list) };
}

test("an address naming an instance that the window's list lacks yet opens it bound, and one of none is not found", async ({
  page,
}) => {
  await page.text("No instances yet").shown();
  // Made past the window's stores, as by another part of the program: the list learns of it at its next poll.
  const { ok: made } = await page.command("create_instance", { name: "Made elsewhere", gameVersion: "1.21.1" });
  const show = (hash: string) => page.evaluate((route) => void (location.hash = route), hash);
  await show(`#/instances/${(made as { id: string }).id}/discover`);
  await page.role("navigation", "Breadcrumb").text("Made elsewhere").shown();
  await page.role("tab", "Mods").shown();
  expect(await page.role("tab", "Modpacks").count()).toBe(0);

  await show("#/instances/00000000-0000-4000-8000-000000000000/discover");
  await page.text("Page not found").shown();
  expect(await page.role("tab", "Mods").count()).toBe(0);
});
