/** The journeys' own tools, tried on a plain page in WebKitGTK's sample browser, apart from the launcher. */
import { once } from "node:events";
import { connect, createServer, type AddressInfo } from "node:net";
import { join } from "node:path";

import { html } from "../../stand-in";
import { expect, test, waitFor } from ".";
import { relayTo } from "./relay";

const FORM = `<title>Form</title>
  <label>Name <input value="old"></label>
  <button disabled onclick="log.append('saved ')">Save</button>
  <button oncontextmenu="log.append('menu '); return false" ondblclick="log.append('twice ')">More</button>
  <ul><li>One <a href="/other" target="_blank">Open</a><li hidden>Two<li onpointerup="log.append('dropped ')">Three</ul>
  <output id="log"></output>
  <script>
    document.querySelector("input").onkeydown = ({ key }) => {
      if (key === "Enter") setTimeout(() => (document.querySelector("button").disabled = false), 200);
    };
  </script>`;

const STRICT_PAGE = `<meta http-equiv="Content-Security-Policy" content="default-src 'none'">
  <title>Other</title><h1>Another window</h1>`;

test("a page on a stand-in host is used as a player would use it", async ({ app, desktop, sandbox, standIn }) => {
  standIn.routes.get("pages.test", "/form", () => html(FORM));
  standIn.routes.get("pages.test", "/other", () => html(STRICT_PAGE));
  const libraries = await sandbox.run("pkg-config", ["--variable=libdir", "webkit2gtk-4.1"]);
  app.program = join(libraries.trim(), "webkit2gtk-4.1/MiniBrowser");
  const page = await app.start();
  await page.goTo("https://pages.test/form");

  await page.label("Name").fill("New + World_1.21!");
  expect(await page.role("textbox").value()).toBe("New + World_1.21!");
  await page.press("Enter");
  await page.button("Save").click();
  await page.button(/^Mo/).doubleClick();
  await page.button("More").rightClick();
  await page.button("More").dragTo(page.role("listitem").nth(-1));
  await page.text("saved twice menu dropped").shown();
  await page.text("Two").gone();
  await page.button("Save").click();
  await page.press("Tab", "Shift+Tab", "Shift+Tab");
  expect(await page.focused.value()).toContain("New");

  await page.resize(700, 500);
  await expect.poll(() => page.evaluate(() => innerWidth)).toBe(700);
  await page.screenshot(join(sandbox.root, "page.png"));
  expect(await sandbox.run("identify", ["page.png"])).toContain("PNG 700x");
  expect(await desktop.waitForWindow(/Form/)).toMatchObject({ width: 700 });

  await page.role("listitem").containing("One").role("link").click();
  await page.switchWindow(() => document.title === "Other");
  await page.role("heading", "Another window").shown();

  await app.restart();
  expect(await page.evaluate(() => document.title)).toBe("");
});

test("a relayed connection waits for its far side without piling up listeners", async () => {
  const warnings: Error[] = [];
  const warned = (warning: Error) => warnings.push(warning);
  process.on("warning", warned);
  const far = createServer((socket) => socket.pipe(socket));
  const near = createServer().listen(0, "127.0.0.1");
  await once(near, "listening");
  const { port } = near.address() as AddressInfo;
  near.close();
  // Well past the ten listeners that Node warns of; the port is free until then.
  let attempts = 0;
  const relay = relayTo(() => {
    if (++attempts === 15) far.listen(port, "127.0.0.1");
    return connect(port, "127.0.0.1");
  }).listen(0, "127.0.0.1");
  try {
    await once(relay, "listening");
    const client = connect((relay.address() as AddressInfo).port, "127.0.0.1").setEncoding("utf8");
    client.write("ping");
    let echoed = "";
    client.on("data", (text: string) => (echoed += text));
    await waitFor(() => echoed === "ping", "the echo through the relay");
    client.destroy();
    expect(attempts).toBeGreaterThanOrEqual(15);
    expect(warnings.map(({ name }) => name)).not.toContain("MaxListenersExceededWarning");
  } finally {
    process.off("warning", warned);
    relay.close();
    far.close();
  }
});
