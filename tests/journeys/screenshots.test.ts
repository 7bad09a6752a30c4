import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { png, type Rgba } from "../stand-in";
import { createInstance, expect, test, waitFor } from "./rig";

/** A picture of our own: a sky that darkens towards a rolling hill. */
function landscape(width: number, height: number, sky: Rgba, hill: Rgba): Buffer {
  return png(width, height, (x, y) => {
    const horizon = height * (0.62 + 0.1 * Math.sin((x / width) * Math.PI * 2));
    if (y > horizon) return hill;
    const fade = 1 - (0.35 * y) / height;
    return [sky[0] * fade, sky[1] * fade, sky[2] * fade, 255];
  });
}

const convert = (from: string, to: string) => execFileSync("/usr/bin/convert", [from, to]);

test("screenshots of every format are listed, searched, stepped through and moved to the trash", async ({
  app,
  drive,
  sandbox,
}) => {
  const meadow = await createInstance(drive, "Meadow");
  const cavern = await createInstance(drive, "Cavern");
  await drive.stop();
  const folder = (instance: { directory: string }) => join(instance.directory, "screenshots");
  mkdirSync(folder(meadow), { recursive: true });
  mkdirSync(folder(cavern), { recursive: true });
  writeFileSync(
    join(folder(meadow), "2026-03-14_09.15.00.png"),
    landscape(320, 180, [111, 168, 220, 255], [79, 122, 58, 255]),
  );
  writeFileSync(
    join(folder(meadow), "2024-13-45_99.00.00.png"),
    landscape(320, 180, [246, 178, 107, 255], [109, 76, 47, 255]),
  );
  const source = join(sandbox.home, "dusk.png");
  writeFileSync(source, landscape(320, 180, [142, 124, 195, 255], [39, 78, 19, 255]));
  convert(source, join(folder(cavern), "dusk.jpg"));
  convert(source, join(folder(cavern), "dusk.webp"));
  // Neither a link to a picture elsewhere nor a name that climbs out of the folder is served.
  symlinkSync(source, join(folder(cavern), "linked.png"));
  copyFileSync(source, join(cavern.directory, "dusk.png"));

  const page = await app.start();
  await page.role("link", "Screenshots").click();
  const card = (name: string, instance: string) => page.button(`View ${name} from ${instance}`);
  const listed = [
    ["2026-03-14_09.15.00.png", "Meadow"],
    ["2024-13-45_99.00.00.png", "Meadow"],
    ["dusk.jpg", "Cavern"],
    ["dusk.webp", "Cavern"],
  ] as const;
  for (const [name, instance] of listed) {
    await card(name, instance).shown();
  }
  // Every preview arrives, whatever its format.
  await waitFor(() =>
    page.evaluate(() => {
      const pictures = [...document.querySelectorAll<HTMLImageElement>(".shot-grid .shot-picture")];
      return pictures.length === 4 && pictures.every((picture) => picture.dataset.state === "ready");
    }),
  );

  // The page can only see whether a picture arrives; the answers' texts are the scheme's own tests' to check.
  const arrives = await page.evaluate(
    async (instance: string, keys: string[]) => {
      const loads = keys.map(
        (key) =>
          new Promise<boolean>((resolve) => {
            const picture = new Image();
            picture.onload = () => resolve(true);
            picture.onerror = () => resolve(false);
            picture.src = `screenshot://localhost/${instance}/${key}?view=full`;
          }),
      );
      return Promise.all(loads);
    },
    cavern.id,
    ["dusk.jpg", "linked.png", "../dusk.png"].map((name) => Buffer.from(name).toString("base64url")),
  );
  expect(arrives).toEqual([true, false, false]);
  await card("linked.png", "Cavern").gone();

  await page.role("combobox", "Group screenshots").click();
  await page.role("option", "By instance").click();
  await page.role("region", "Cavern").button("View dusk.webp from Cavern").shown();
  await page.role("region", "Meadow").button("View 2024-13-45_99.00.00.png from Meadow").shown();

  await page.button("Search screenshots").click();
  await page.type("cavern webp");
  await card("dusk.webp", "Cavern").shown();
  await card("dusk.jpg", "Cavern").gone();
  await page.press("Escape");
  await card("dusk.jpg", "Cavern").shown();

  await card("dusk.jpg", "Cavern").click();
  await page.role("region", "Screenshot viewer").text("dusk").shown();
  await page.press("ArrowRight");
  await page.role("region", "Screenshot viewer").text("dusk.webp").gone();
  await page.press("Escape");
  await card("dusk.jpg", "Cavern").shown();

  await page.button("Delete dusk.jpg from Cavern").click();
  await page.role("alertdialog").button("Delete").click();
  await card("dusk.jpg", "Cavern").gone();
  await waitFor(() => existsSync(join(sandbox.trash, "dusk.jpg")));
  expect(existsSync(join(folder(cavern), "dusk.webp"))).toBe(true);
});

/** In the page: the median time between frames while the gallery scrolls by `step` pixels a frame, or stands still. */
function frameTimes(step: number, frames: number): Promise<number> {
  const pane = document.querySelector<HTMLElement>(".shots-library");
  if (!pane) throw new Error("No gallery to scroll");
  return new Promise((resolve) => {
    const gaps: number[] = [];
    let last = performance.now();
    const frame = (now: number) => {
      gaps.push(now - last);
      last = now;
      if (gaps.length > frames) {
        gaps.sort((a, b) => a - b);
        resolve(gaps[Math.floor(gaps.length / 2)] ?? 0);
        return;
      }
      if (step)
        pane.scrollTop = pane.scrollTop + step >= pane.scrollHeight - pane.clientHeight ? 0 : pane.scrollTop + step;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}

test("a gallery of two thousand shots opens, scrolls, searches and views one", async ({ app, drive }) => {
  const instance = await createInstance(drive, "Archive");
  await drive.stop();
  const folder = join(instance.directory, "screenshots");
  mkdirSync(folder, { recursive: true });
  const first = join(folder, "2025-01-01_00.00.00.png");
  writeFileSync(first, landscape(480, 270, [61, 133, 198, 255], [56, 118, 29, 255]));
  for (let number = 1; number < 2000; number++) {
    copyFileSync(first, join(folder, `2025-01-01_00.00.00_${number}.png`));
  }

  const page = await app.start();
  await page.role("link", "Screenshots").click();
  await page.button("View 2025-01-01_00.00.00_1.png from Archive").shown();
  const idle = await page.evaluate(frameTimes, 0, 30);
  const scrolling = await page.evaluate(frameTimes, 240, 60);
  console.info(`A frame of the 2,000-shot gallery: ${idle.toFixed(1)} ms idle, ${scrolling.toFixed(1)} ms scrolling`);

  // The far end of the gallery is there to be scrolled to, and its previews arrive.
  await page.evaluate(() => {
    const pane = document.querySelector<HTMLElement>(".shots-library");
    pane?.scrollTo({ top: pane.scrollHeight, behavior: "instant" });
  });
  const last = page.button("View 2025-01-01_00.00.00.png from Archive");
  await last.shown();
  await last.css(".shot-picture[data-state=ready]").shown();

  await page.button("Search screenshots").click();
  await page.type("_1234.");
  await page.button("View 2025-01-01_00.00.00_1234.png from Archive").click();
  await page.role("region", "Screenshot viewer").css(".shot-picture[data-view=full][data-state=ready]").shown();
});
