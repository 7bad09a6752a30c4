/** Only the launcher's own page, in its own windows, reaches the commands; and that page reaches nothing outside. */
import { hosts, html, png, type StandIn } from "../stand-in";
import { image } from "../stand-in/reply";
import { expect, test, waitFor } from "./rig";
import { openSignInWindow } from "./rig/sign-in";

const REPORT_HOST = "reports.test";

/**
 * A page from outside that tries every way to the commands that the launcher's own page has, and reports what it
 * found. Had one worked, the library would hold an instance named after the page.
 */
function intruder(name: string): string {
  return `<title>${name}</title><script>
    const call = JSON.stringify({ id: 1, command: "create_instance", args: { name: "${name}", gameVersion: "1.21.1" } });
    const found = { handler: typeof window.webkit?.messageHandlers?.program, shell: typeof window.__VELMOR_SHELL__ };
    try { window.webkit.messageHandlers.program.postMessage(call); } catch {}
    try { window.__VELMOR_SHELL__.post(call); } catch {}
    document.dispatchEvent(new CustomEvent("velmor-call", { detail: call }));
    new Image().src = "https://${REPORT_HOST}/${name}?" + new URLSearchParams(found);
  </script>`;
}

async function reportOf(standIn: StandIn, name: string): Promise<Record<string, string>> {
  const [request] = await waitFor(() => {
    const requests = standIn.requests(`${REPORT_HOST}/${name}`);
    return requests.length > 0 && requests;
  }, `the report of ${name}`);
  return Object.fromEntries(new URL(request!.url).searchParams);
}

test("a foreign page, framed in the launcher or in the sign-in window, reaches no command", async ({
  page,
  desktop,
  standIn,
}) => {
  standIn.routes.get(hosts.video_embeds, "/embed/:id", () => html(intruder("framed")));
  standIn.routes.get(hosts.microsoft_login, "/oauth20_authorize.srf", () => html(intruder("sign-in")));
  standIn.routes.get(REPORT_HOST, "/:name", () => html(""));

  const player = await page.command("youtube_player_base");
  await page.evaluate((base: string) => {
    const frame = document.createElement("iframe");
    frame.src = `${base}abcdefghijk`;
    document.body.append(frame);
  }, player.ok as string);
  expect(await reportOf(standIn, "framed")).toEqual({ handler: "undefined", shell: "undefined" });

  await openSignInWindow(page, desktop);
  expect(await reportOf(standIn, "sign-in")).toEqual({ handler: "undefined", shell: "undefined" });

  // A call of the page's own goes after whatever the others sent.
  await page.command("create_instance", { name: "mine", gameVersion: "1.21.1" });
  const { ok: instances } = await page.command("instances");
  expect((instances as { name: string }[]).map(({ name }) => name)).toEqual(["mine"]);
});

test("a call with a name cut inside its emoji is answered with the reason, and the page goes on", async ({ page }) => {
  await page.text("No instances yet").shown();
  const cut = "Sky 🌋".slice(0, -1);
  expect(await page.command("create_instance", { name: cut, gameVersion: "1.21.1" })).toEqual({
    error: "invalid args `name` for command `create_instance`: unexpected end of hex escape",
  });
  expect(await page.command("instances")).toEqual({ ok: [] });
});

test("a log window is refused the window controls that the main window has", async ({ page }) => {
  const { ok: instance } = await page.command("create_instance", { name: "Skyblock", gameVersion: "1.21.1" });
  await page.command("open_log_window", { id: (instance as { id: string }).id });
  await page.switchWindow(() => location.search.includes("logInstance"));

  for (const command of ["plugin:window|minimize", "plugin:window|start_dragging", "plugin:window|close"]) {
    expect(await page.command(command)).toEqual({ error: `Command ${command} not allowed by ACL` });
  }
  expect(await page.command("status", { id: (instance as { id: string }).id })).toHaveProperty("ok");
});

test("the page's policy blocks every fetch and the images of unlisted hosts", async ({ page, standIn }) => {
  standIn.routes.get(hosts.modrinth_cdn, "/listed.png", () => image(png(2, 2, () => [0, 0, 0, 255])));
  standIn.routes.get("images.unlisted.test", "/unlisted.png", () => image(png(2, 2, () => [0, 0, 0, 255])));
  await page.text("No instances yet").shown();

  const outcomes = await page.evaluate(async (listed: string) => {
    const load = (src: string) =>
      new Promise<string>((resolve) => {
        const image = new Image();
        image.onload = () => resolve("loaded");
        image.onerror = () => resolve("blocked");
        image.src = src;
      });
    const fetched = (url: string) =>
      fetch(url).then(
        () => "loaded",
        () => "blocked",
      );
    return {
      listed: await load(`https://${listed}/listed.png`),
      unlisted: await load("https://images.unlisted.test/unlisted.png"),
      fetchOfListed: await fetched(`https://${listed}/listed.png`),
      fetchOfOwn: await fetched("velmor://localhost/index.html"),
    };
  }, hosts.modrinth_cdn);

  expect(outcomes).toEqual({ listed: "loaded", unlisted: "blocked", fetchOfListed: "blocked", fetchOfOwn: "blocked" });
  expect(standIn.requests("images.unlisted.test/unlisted.png")).toEqual([]);
  expect(standIn.requests(`${hosts.modrinth_cdn}/listed.png`)).toHaveLength(1);
});

test("the launcher's page neither navigates away nor opens windows", async ({ page, desktop, standIn }) => {
  standIn.routes.get("pages.test", "/:name", () => html("<title>Away</title>"));
  await page.text("No instances yet").shown();
  const windows = (await desktop.windows()).length;

  const opened = await page.evaluate(() => {
    (window as { marker?: string }).marker = "still here";
    const popup = window.open("https://pages.test/popup", "_blank");
    location.href = "https://pages.test/away";
    return popup === null;
  });
  expect(opened).toBe(true);
  // A page that had been replaced would have lost its marker.
  await page.command("instances");
  expect(await page.evaluate(() => [(window as { marker?: string }).marker, location.protocol])).toEqual([
    "still here",
    "velmor:",
  ]);
  expect(standIn.requests("pages.test/*")).toEqual([]);
  expect(await desktop.windows()).toHaveLength(windows);
});
