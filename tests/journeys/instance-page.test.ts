import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { signIn } from "../rig/sign-in";
import { gameReport, scriptGame } from "../stand-in/game";
import { Paste } from "../stand-in/services/paste";
import { expect, test, waitFor, type Page } from "./rig";

async function arrange(drive: Parameters<typeof signIn>[0], standIn: Parameters<typeof signIn>[1]) {
  await signIn(drive, standIn);
  const instance = await drive.call<Instance>("create_instance", { name: "Skylands", gameVersion: "1.21.1" });
  await drive.stop();
  return instance;
}

async function openInstance(page: Page, tab: string) {
  await page.button("Open Skylands").click();
  await page.role("navigation", "Instance sections").role("link", tab).click();
}

async function openSettings(page: Page) {
  await openInstance(page, "Settings");
  return page.role("form", "Instance settings");
}

const logOutput = (page: Page) => page.role("region", "Game log output");

const savedRecord = async (page: Page, id: string) => {
  const { ok } = await page.command("instances");
  return (ok as Instance[]).find((instance) => instance.id === id);
};

test("an instance's loader, Java and memory are changed, leaving with changes is held, and Play saves first", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const instance = await arrange(drive, standIn);
  scriptGame(instance.directory, { then: "quit" });
  const page = await app.start();
  const form = await openSettings(page);

  await form.role("combobox", "Loader").click();
  await page.role("option", "Fabric").click();
  await waitFor(async () => /\d/.test(await form.role("combobox", "Loader version").innerText()));
  await form.role("radiogroup", "Memory allocation").role("radio", "Custom").click();
  await form.role("radiogroup", "Java runtime").role("radio", "Custom").click();
  await form.label("Java executable").fill("/opt/java/bin/java");
  await form.button("Save changes").click();
  await form.text("Unsaved changes").gone();
  const saved = await savedRecord(page, instance.id);
  expect(saved).toMatchObject({
    loader: { kind: "fabric" },
    memory_mode: "custom",
    java: { path: "/opt/java/bin/java" },
  });

  await form.label("Name").fill("Skylands Two");
  await page.role("navigation", "Instance sections").role("link", "Logs").click();
  await page.role("navigation", "Instance sections").role("link", "Settings").click();
  await page.role("link", "Project Velmor home").click();
  await page.role("alertdialog", "Leave without saving?").button("Keep editing").click();
  await form.shown();

  await form.label("Java executable").fill("");
  await form.role("radiogroup", "Java runtime").role("radio", "Automatic").click();
  await page.button("Play Skylands").click();
  await gameReport(instance.directory);
  expect(await savedRecord(page, instance.id)).toMatchObject({ name: "Skylands Two", java: { mode: "auto" } });
});

/** The log region's scroll position and the text of its first built line. */
const regionState = (page: Page) =>
  logOutput(page).evaluate((region) => ({
    top: region.scrollTop,
    atEnd: region.scrollHeight - region.scrollTop - region.clientHeight <= 4,
    height: region.scrollHeight,
    lines: region.querySelectorAll(".log-line").length,
  }));

/** The line at the top of the log's view, and how far it stands from the view's top edge. */
const topLine = (page: Page) =>
  logOutput(page).evaluate((region) => {
    const edge = region.getBoundingClientRect().top;
    const line = [...region.querySelectorAll<HTMLElement>(".log-line")].find(
      (candidate) => candidate.getBoundingClientRect().bottom > edge,
    );
    return line && { text: line.innerText, offset: line.getBoundingClientRect().top - edge };
  });

/** Where the log is read: the instance page's Logs tab, or a log window of its own beside the main window. */
const LOG_PLACES = {
  tab: {
    async open(page: Page) {
      await openInstance(page, "Logs");
      await page.button("Play Skylands").click();
    },
    async inMain(_page: Page, work: () => Promise<void>) {
      await work();
    },
  },
  window: {
    async open(page: Page) {
      await page.button("Open Skylands").click();
      await page.button("Launch options for Skylands").click();
      await page.role("menuitem").containing("Launch with log window").click();
      await page.switchWindow(() => location.search.includes("logInstance"));
      await page.role("main", "Instance logs").shown();
    },
    async inMain(page: Page, work: () => Promise<void>) {
      await page.switchWindow(() => !location.search.includes("logInstance"));
      await work();
      await page.switchWindow(() => location.search.includes("logInstance"));
    },
  },
};

test.for(Object.keys(LOG_PLACES) as (keyof typeof LOG_PLACES)[])(
  "a growing log follows its end, holds its place scrolled up, filters, empties for a new run and is shared (%s)",
  async (place, { keyring: _, app, drive, standIn }) => {
    const { open, inMain } = LOG_PLACES[place];
    const instance = await arrange(drive, standIn);
    scriptGame(instance.directory, { flood: 200_000, then: "play", leakToken: true });
    const page = await app.start();
    await open(page);

    await waitFor(async () => (await regionState(page)).height > 20_000, "a long log");
    await waitFor(async () => (await regionState(page)).atEnd, "the log to follow its end");

    // As a wheel turned upwards does: the log stops following at once.
    await logOutput(page).evaluate((region) => {
      region.dispatchEvent(new WheelEvent("wheel", { deltaY: -120, bubbles: true }));
      region.scrollTop = 3000;
    });
    await page.button("Latest").shown();
    // The scroll is heard in a frame of its own: until then the lines built are those of the end.
    await waitFor(async () => ((await topLine(page))?.offset ?? 1) <= 0, "the lines at the scrolled place");
    // What the player reads stays where it is, even as lines above it are measured and new ones arrive below.
    const held = await topLine(page);
    const before = (await regionState(page)).height;
    await waitFor(async () => (await regionState(page)).height > before + 2000, "the log to grow");
    const after = await topLine(page);
    expect(after?.text).toBe(held?.text);
    // Measured heights are fractional, so the line may settle within a pixel of where it stood.
    expect(Math.abs((after?.offset ?? NaN) - (held?.offset ?? NaN))).toBeLessThanOrEqual(1);

    await page.button("Latest").click();
    await waitFor(async () => (await regionState(page)).atEnd);
    await page.text(/Flood line 199999/).shown();
    // The lines that came while the log was scrolled up are all there, in order, up to the last.
    const flooded = await logOutput(page).evaluate((region) =>
      [...region.querySelectorAll(".log-text")].flatMap(({ textContent }) => {
        const number = /Flood line (\d+)$/.exec(textContent ?? "")?.[1];
        return number ? [Number(number)] : [];
      }),
    );
    expect(flooded.at(-1)).toBe(199_999);
    expect(flooded).toEqual(flooded.map((_, index) => flooded[0]! + index));
    expect((await regionState(page)).atEnd).toBe(true);

    await page.role("group", "Log level").button("Warn").click();
    await logOutput(page)
      .text(/Missing sound/)
      .shown();
    expect(
      await logOutput(page)
        .text(/Flood line/)
        .count(),
    ).toBe(0);
    await page.role("group", "Log level").button("All").click();

    await page.button("Share log").click();
    const link = await page.role("dialog", "Log shared").label("Share link").value();
    expect(link).toMatch(/^https:\/\//);
    const [shared] = standIn.service(Paste).logs;
    expect(shared?.content).toContain("Flood line 199999");
    const { args } = await gameReport(instance.directory);
    expect(shared?.content).not.toContain(args[args.indexOf("--accessToken") + 1]);
    await page.press("Escape");

    scriptGame(instance.directory, { then: "play" });
    await inMain(page, async () => {
      await page.button("Stop Skylands").click();
      await page.button("Play Skylands").click();
    });
    await waitFor(
      async () =>
        (await logOutput(page)
          .text(/Flood line/)
          .count()) === 0,
    );
    await logOutput(page)
      .text(/Player joined the game/)
      .shown();
  },
);

/** Whether the last line of the log stands inside the region's view. */
const endInView = (page: Page, last: RegExp) =>
  logOutput(page).evaluate((region, pattern) => {
    const view = region.getBoundingClientRect();
    const line = [...region.querySelectorAll<HTMLElement>(".log-line")].at(-1);
    const box = line?.getBoundingClientRect();
    return !!box && new RegExp(pattern).test(line!.innerText) && box.top >= view.top && box.bottom <= view.bottom + 0.5;
  }, last.source);

test("a log of two million lines shows its end, reaches it from far above, and opens at it again", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const instance = await arrange(drive, standIn);
  scriptGame(instance.directory, { flood: 2_000_000, then: "play" });
  const page = await app.start();
  await page.resize(1216, 668);
  await openInstance(page, "Logs");
  await page.button("Play Skylands").click();

  const last = /Player joined the game/;
  await waitFor(() => endInView(page, last), "the end of the flooded log", 600_000);
  // Far taller than the engine lays out, the log still scrolls within what it can.
  expect((await regionState(page)).height).toBeLessThan(33_554_432);

  await logOutput(page).evaluate((region) => {
    region.dispatchEvent(new WheelEvent("wheel", { deltaY: -120, bubbles: true }));
    region.scrollTop = region.scrollHeight / 3;
  });
  await page.button("Latest").click();
  await waitFor(() => endInView(page, last), "the end again");
  await page.button("Latest").gone();

  await page.button("Stop Skylands").click();
  await page.button("Play Skylands").shown();
  await page.role("link", "Project Velmor home").click();
  await openInstance(page, "Logs");
  const stopped = /Minecraft was stopped/;
  // The view left is taken up again: nothing is read again, so the end is there at once, where a replay of the log
  // would take many seconds.
  await waitFor(() => endInView(page, stopped), "the end of the reopened log", 10_000);
  // Its one warning, at the very start, is found.
  await page.role("group", "Log level").button("Warn").click();
  await logOutput(page)
    .text(/Missing sound/)
    .shown();
});

/** Whether the page would have the window ask before closing, as the closing window does: by a cancelable event. */
const holdsClosing = (page: Page) =>
  page.evaluate(() => {
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  });

test("the window asks before closing while the instance has unsaved changes, and not once they are reverted", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  await arrange(drive, standIn);
  const page = await app.start();
  const form = await openSettings(page);
  expect(await holdsClosing(page)).toBe(false);
  await form.label("Name").fill("Skylands Renamed");
  await form.text("Unsaved changes").shown();
  expect(await holdsClosing(page)).toBe(true);
  await form.button("Revert changes").click();
  await form.text("Unsaved changes").gone();
  expect(await holdsClosing(page)).toBe(false);
});

test("opening the folder on a desktop with no file manager says what is missing", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  await arrange(drive, standIn);
  const page = await app.start();
  await page.button("Open Skylands").click();
  await page.button("More instance actions").click();
  await page.role("menuitem", "Open folder").click();

  await page.text("No application on this desktop is set up to open folders").shown();
});

test("a launch that fails says why under “Launch failed”, and the activity page lists it once", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const instance = await arrange(drive, standIn);
  standIn.faults.status(/\/1\.21\.1\/client\.jar$/, 404);
  const page = await app.start();
  await page.button("Open Skylands").click();
  await page.button("Play Skylands").click();

  const failure = page.role("alert").containing("Launch failed");
  await failure.shown();
  const { ok: status } = await page.command("status", { id: instance.id });
  const { phase, message } = status as { phase: string; message: string };
  expect(phase).toBe("failed");
  expect(message).toMatch(/client\.jar/);
  // On a line of its own under the heading line.
  expect((await failure.innerText()).trim().split("\n")).toEqual(["Launch failed", message]);

  await page.role("link", "Downloads and activity").click();
  const activity = page.css(".activity-page");
  const row = activity.role("list", "Instances").role("listitem").containing(message);
  await row.shown();
  expect(await row.innerText()).toContain("Launch failed");
  expect(await activity.role("listitem").containing(message).count()).toBe(1);
});
