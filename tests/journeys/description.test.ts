import { hosts } from "../stand-in";
import { Catalogue } from "../stand-in/catalogue";
import { expect, test, waitFor } from "./rig";

const HOSTILE = `# Lighthouse

<script>window.hostile = "script"</script>
<img src="x" onerror="window.hostile = 'handler'">
<img src="https://printer.lan/spy.png" alt="A private picture">
<img src="http://plain.example/spy.png" alt="A plain picture">
<img src="https://pictures.example/far.png" alt="A far picture">
<img src="https://wsrv.nl/?url=wsrv.nl/nested.png" alt="A nested picture">

<iframe src="https://www.youtube.com/embed/dQw4w9WgXcQ?start=0090" title="Tour"></iframe>
<iframe src="https://frames.example/ad"></iframe>

<a href="javascript:window.hostile = 'link'">Run me</a>
`;

test("a hostile description runs nothing, fetches no refused picture and keeps only the video", async ({
  page,
  standIn,
}) => {
  standIn.service(Catalogue).add("lighthouse", { title: "Lighthouse", providers: ["modrinth"], body: HOSTILE });

  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("searchbox", "Search mods").fill("Lighthouse");
  await page.role("list", "Projects").button("Lighthouse").click();
  await page.role("heading", "Lighthouse").nth(-1).shown();
  await page.text(/A private picture/).shown();
  await page.css(".project-video iframe").shown();

  const seen = await page.evaluate(() => ({
    hostile: typeof (window as { hostile?: unknown }).hostile,
    frames: [...document.querySelectorAll(".project-description iframe")].map((frame) => frame.getAttribute("src")),
    scripts: document.querySelectorAll(".project-description script, .project-description [onerror]").length,
    links: [...document.querySelectorAll(".project-description a")].map((link) => link.textContent),
  }));
  const proxied = () =>
    standIn.requests((request) => request.host === hosts.image_proxy).map(({ query }) => query.get("url"));
  await waitFor(() => proxied().includes("https://pictures.example/far.png"));
  expect(proxied().filter((inner) => inner?.includes("nested"))).toEqual([]);
  expect(seen.hostile).toBe("undefined");
  expect(seen.scripts).toBe(0);
  expect(seen.frames).toHaveLength(1);
  expect(seen.frames[0]).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/youtube\/.*dQw4w9WgXcQ\?start=90$/);
  expect(seen.links).not.toContain("Run me");
  expect(
    // Shown only through the image proxy, so its own host is never asked, not even while the text is prepared.
    standIn.requests((request) =>
      ["printer.lan", "plain.example", "frames.example", "pictures.example"].includes(request.host),
    ),
  ).toEqual([]);
});

test("a gallery image that fails to load leaves a placeholder in its card", async ({ page, standIn }) => {
  const { project } = standIn.service(Catalogue).add("harbour", {
    title: "Harbour",
    providers: ["modrinth"],
    gallery: ["Docks", "Lighthouse at dusk"],
  });
  standIn.faults.status(new RegExp(`/data/${project.modrinth.id}/images/1\\.png$`), 404);

  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("searchbox", "Search mods").fill("Harbour");
  await page.role("list", "Projects").button("Harbour").click();
  await page.role("tab", "Gallery").click();
  const cards = page.css(".gallery-card");
  await cards.containing("Lighthouse at dusk").role("img", "Image unavailable").shown();
  await cards.containing("Docks").css("img").shown();
});

test("a folding section of a description opens and closes on its summary", async ({ page, standIn }) => {
  standIn.service(Catalogue).add("lantern", { title: "Lantern", providers: ["modrinth"] });

  await page.role("link", "Discover").click();
  await page.role("tab", "Mods").click();
  await page.role("searchbox", "Search mods").fill("Lantern");
  await page.role("list", "Projects").button("Lantern").click();
  const section = page.css(".project-description details");
  const isOpen = () => section.evaluate((details) => (details as HTMLDetailsElement).open);
  await section.css("summary").click();
  await page.text("Yes, and there is no need to ask.").shown();
  await waitFor(
    async () =>
      (await isOpen()) && !(await section.evaluate((details) => "closing" in (details as HTMLElement).dataset)),
  );
  await section.css("summary").click();
  await waitFor(async () => !(await isOpen()), "the section to close");
});
