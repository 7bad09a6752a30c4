/** The page's reading of a long log costs the launcher's own process no memory that outlives the read. */
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { processFigure } from "../rig/sandbox";
import { signIn } from "../rig/sign-in";
import { scriptGame } from "../stand-in/game";
import { expect, test, waitFor, type Page } from "./rig";

const FLOOD = 2_000_000;
/** What the launcher may keep beyond what it held before the first read: a few pages' worth, not a log's. */
const ROOM_MB = 16;

/** The resident memory of a process, in megabytes. */
const residentMegabytes = (pid: number) => processFigure(pid, "status", "VmRSS") / 1024;

/** Whether the log region holds the flood's last line at its end and has read the log back to its start. */
const readToTheEnd = (page: Page) =>
  page.evaluate((last) => {
    const region = document.querySelector<HTMLElement>(".log-region");
    if (!region || region.getAttribute("aria-busy") === "true") return false;
    const texts = [...region.querySelectorAll(".log-text")].map(({ textContent }) => textContent ?? "");
    return texts.some((text) => text.endsWith(`Flood line ${last}`));
  }, FLOOD - 1);

test("reading a long log twice leaves the launcher with the memory it had before", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  await signIn(drive, standIn);
  const instance = await drive.call<Instance>("create_instance", { name: "Flood", gameVersion: "1.21.1" });
  scriptGame(instance.directory, { flood: FLOOD, then: "quit" });
  await drive.stop();
  const page = await app.start();
  const launcher = app.pid;
  const fresh = residentMegabytes(launcher);

  const run = async () => {
    await page.role("link", "Project Velmor home").click();
    await page.button("Play Flood").click();
    await page.button("Stop Flood").shown();
    await page.button("Play Flood").shown();
  };
  const read = async () => {
    await page.button("Open Flood").click();
    await page.role("navigation", "Instance sections").role("link", "Logs").click();
    await waitFor(() => readToTheEnd(page), "the whole log read", 600_000);
    return residentMegabytes(launcher);
  };

  // The game floods its log while the page shows the library, so that the launcher's own reading of it is done.
  await run();
  const before = residentMegabytes(launcher);
  const first = await read();
  await run();
  const second = await read();
  console.log(
    `the launcher: ${fresh.toFixed(0)} MB fresh, ${before.toFixed(0)} MB after a flood, ` +
      `${first.toFixed(0)} MB after the page read it, ${second.toFixed(0)} MB after it read a second`,
  );
  expect(first).toBeLessThan(before + ROOM_MB);
  expect(second).toBeLessThan(before + ROOM_MB);
});
