import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import type { Drive } from "../rig/drive";
import { png, type StandIn } from "../stand-in";
import { Players } from "../stand-in/services/accounts";
import { expect, signIn, test, waitFor, type Page } from "./rig";
import type { App } from "./rig/app";

/** Our own old-layout skin: bands of colour, with the hat area left clear. */
const LEGACY_SKIN = png(64, 32, (x, y) => (y < 16 && x >= 32 ? [0, 0, 0, 0] : [40 + x * 3, 90 + y * 4, 160, 255]));

/** Hands a file to the dialog's file field, as the system's file chooser would. */
function chooseFile(page: Page, name: string, bytes: Buffer): Promise<void> {
  return page.evaluate(
    (fileName: string, base64: string) => {
      const input = document.querySelector<HTMLInputElement>(".skin-dialog input[type=file]");
      const chosen = new DataTransfer();
      chosen.items.add(
        new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], fileName, { type: "image/png" }),
      );
      if (input) input.files = chosen.files;
      input?.dispatchEvent(new Event("change", { bubbles: true }));
    },
    name,
    bytes.toString("base64"),
  );
}

/**
 * Aspen_Vale, signed in, with the launcher open on the wardrobe. `beforeFigure` runs in the page before the wardrobe
 * makes its first figure.
 */
async function openWardrobe(
  { app, drive, standIn }: { app: App; drive: Drive; standIn: StandIn },
  beforeFigure?: (page: Page) => Promise<void>,
) {
  const player = await signIn(drive, standIn, "Aspen_Vale");
  await drive.stop();
  const page = await app.start();
  await beforeFigure?.(page);
  await page.role("link", "Wardrobe").click();
  return { page, player };
}

/** Adds the skin that a Java player wears, by their name, from the wardrobe's dialog. */
async function addSkinByName(page: Page, name: string) {
  await page.button("Add skin").click();
  const dialog = page.role("dialog");
  await dialog.label("Or enter a Java username").fill(name);
  await dialog.button("Add skin").click();
  await dialog.gone();
}

test("a skin added by name is worn with a cape, shows as equipped, and the library outlasts a restart", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const { page, player } = await openWardrobe({ app, drive, standIn });

  // What the account wears comes into the library by itself, once.
  await page.button("Aspen_Vale, equipped").shown();
  await page.css(".skin-rotation[data-ready]").shown();

  await addSkinByName(page, "JuniperFox");
  await page.button("Preview JuniperFox").shown();
  expect(await page.button("Preview JuniperFox").attribute("aria-pressed")).toBe("true");

  await page.button("Nightfall").click();
  await page.css(".wardrobe-footer[data-visible=true]").shown();
  await page.button("Apply").click();
  await page.text("Appearance updated").shown();
  await page.css(".wardrobe-footer[data-visible=false]").shown();

  const juniper = standIn.service(Players).named("JuniperFox");
  expect(player.activeCape).toBe(player.capes.find(({ alias }) => alias === "Nightfall")?.id);
  expect(player.skin?.model).toBe(juniper.skin?.model);
  await page.button("JuniperFox, equipped").shown();
  await page.button("Nightfall, equipped").shown();

  await app.restart();
  await page.role("link", "Wardrobe").click();
  await page.button("JuniperFox, equipped").shown();
  await page.button("Preview Aspen_Vale").shown();
  await waitFor(async () => (await page.css(".skin-entry").count()) === 2);
});

test("a figure whose drawing context is lost turns flat, and the next skin is drawn in 3-D again", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const { page } = await openWardrobe({ app, drive, standIn });
  await page.css(".wardrobe-stage .skin-rotation[data-ready]").shown();

  await page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>(".wardrobe-stage .skin-rotation canvas");
    canvas?.getContext("webgl2")?.getExtension("WEBGL_lose_context")?.loseContext();
  });
  await page.role("img", "Aspen_Vale’s Minecraft skin, front view").shown();

  await addSkinByName(page, "JuniperFox");
  await page.css(".wardrobe-stage .skin-rotation[data-ready]").shown();
  await page.role("img", "Aspen_Vale’s Minecraft skin, front view").gone();
});

test("a skin added from a file keeps classic arms for the old layout, is uploaded on apply and downloads", async ({
  keyring: _,
  app,
  desktop,
  sandbox,
  drive,
  standIn,
}) => {
  const { page, player } = await openWardrobe({ app, drive, standIn });
  await page.button("Aspen_Vale, equipped").shown();

  await page.button("Add skin").click();
  const dialog = page.role("dialog");
  await chooseFile(page, "Old Knight.PNG", LEGACY_SKIN);
  await dialog.text("Legacy 64 × 32 skins support only Classic arms.").shown();
  expect(await dialog.label("Skin name").value()).toBe("Old Knight");
  await dialog.button("Add skin").click();
  await dialog.gone();

  await page.button("Apply").click();
  await page.button("Old Knight, equipped").shown();
  const digest = createHash("sha256").update(LEGACY_SKIN).digest("hex");
  expect(player.skin).toEqual({ url: expect.stringContaining(digest), model: "classic" });

  // Downloading asks where to save through the system's own chooser, and writes the library's picture there.
  await page.button("More actions for Old Knight").click();
  await page.role("menuitem").containing("Download").click();
  const chooser = await desktop.waitForWindow("Save File");
  const saved = join(sandbox.downloads, "Knight copy.png");
  await desktop.xdotool("windowactivate", "--sync", chooser.id, "key", "ctrl+a");
  await desktop.typeInto(chooser, saved);
  await desktop.pressUntilClosed("Save File", "Return");
  await waitFor(() => existsSync(saved), "the exported skin");
  expect(readFileSync(saved).equals(LEGACY_SKIN)).toBe(true);
});

/** Our own figure in cool colours only, so that anything warm on screen is a cape or a prop. */
function coolSkin(legacy = false): Buffer {
  const [head, body, rightArm, leftArm, leg] = [
    [40, 60, 220, 255],
    [40, 200, 200, 255],
    [40, 200, 60, 255],
    [150, 40, 200, 255],
    [90, 90, 110, 255],
  ] as const;
  return png(64, legacy ? 32 : 64, (x, y) => {
    if (y < 16) return x < 32 ? head : [0, 0, 0, 0];
    if (y < 32) return x < 16 ? leg : x < 40 ? body : x < 56 ? rightArm : [0, 0, 0, 0];
    if (y < 48) return [0, 0, 0, 0];
    return x >= 16 && x < 32 ? leg : x >= 32 && x < 48 ? leftArm : [0, 0, 0, 0];
  });
}

interface Figure {
  head: number;
  body: number;
  leftArm: number;
  /** The figure's right arm, on the left of the picture when it faces us; `rightArmOnRight` counts the other side. */
  rightArm: number;
  rightArmOnRight: number;
  /** The widest row of the figure's right arm, in pixels. */
  rightArmWidth: number;
  warm: number;
  /** Warm and pale: the map's paper rather than food. */
  pale: number;
}

/**
 * Lets the page's frames run with a clock that stands still until `step` moves it, so the figure's animation is
 * wherever the test puts it. Set before the first figure is made.
 */
function holdAnimationClock(page: Page): Promise<void> {
  return page.evaluate(() => {
    const real = window.requestAnimationFrame.bind(window);
    const cancel = window.cancelAnimationFrame.bind(window);
    const clock = { now: 0, pending: new Map<number, FrameRequestCallback>() };
    window.requestAnimationFrame = (callback) => {
      const id = real(() => {
        clock.pending.delete(id);
        callback(clock.now);
      });
      clock.pending.set(id, callback);
      return id;
    };
    window.cancelAnimationFrame = (id) => {
      clock.pending.delete(id);
      cancel(id);
    };
    Object.assign(window, { testClock: clock });
  });
}

/**
 * Turns the stage's figure by a key (which draws it at once), then reads that picture before the browser may clear
 * it. `steps` frames of 50 ms run first, one after the other, and every `every`-th of them is read as well.
 */
function readFigure(page: Page, keys: string[], steps = 0, every = 1): Promise<Figure[]> {
  return page.evaluate(
    (keys: string[], steps: number, every: number) => {
      const slider = document.querySelector<HTMLElement>(".wardrobe-stage .skin-rotation");
      const canvas = slider?.querySelector<HTMLCanvasElement>("canvas:not(.skin-outgoing)");
      if (!slider || !canvas) return [];
      const copy = document.createElement("canvas");
      [copy.width, copy.height] = [canvas.width, canvas.height];
      const context = copy.getContext("2d", { willReadFrequently: true });
      if (!context) return [];

      const read = () => {
        context.clearRect(0, 0, copy.width, copy.height);
        context.drawImage(canvas, 0, 0);
        const { data, width, height } = context.getImageData(0, 0, copy.width, copy.height);
        const kinds = new Uint8Array(width * height);
        const figure = {
          head: 0,
          body: 0,
          leftArm: 0,
          rightArm: 0,
          rightArmOnRight: 0,
          rightArmWidth: 0,
          warm: 0,
          pale: 0,
        };
        let bodyX = 0;
        for (let i = 0; i < width * height; i++) {
          const [r = 0, g = 0, b = 0, a = 0] = data.subarray(i * 4, i * 4 + 4);
          if (a < 200) continue;
          if (r > b + 20 && r > 150) (figure.warm++, g > 180 && figure.pale++);
          else if (g > 180 && b > 180 && r < 150) (figure.body++, (bodyX += i % width));
          else if (g > 150 && b < 150 && r < 150) (figure.rightArm++, (kinds[i] = 1));
          else if (b > 180 && g < 130 && r < 130) figure.head++;
          else if (b > 160 && r > 110 && g < 100) figure.leftArm++;
        }
        const middle = bodyX / Math.max(figure.body, 1);
        for (let y = 0; y < height; y++) {
          let row = 0;
          for (let x = 0; x < width; x++) {
            if (kinds[y * width + x] !== 1) continue;
            if (x < middle) row++;
            else figure.rightArmOnRight++;
          }
          figure.rightArmWidth = Math.max(figure.rightArmWidth, row);
        }
        return figure;
      };

      for (const key of keys) slider.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true }));
      const figures = [read()];
      const clock = (window as unknown as { testClock: { now: number; pending: Map<number, FrameRequestCallback> } })
        .testClock;
      for (let step = 1; step <= steps; step++) {
        clock.now += 50;
        for (const [id, callback] of [...clock.pending]) {
          window.cancelAnimationFrame(id);
          callback(clock.now);
        }
        if (step % every === 0) figures.push(read());
      }
      return figures;
    },
    keys,
    steps,
    every,
  );
}

/** Home then a quarter step faces the figure straight at us; End shows its back. */
const FRONT = ["Home", "ArrowRight"];
const BACK = ["End"];

async function addSkinFile(page: Page, name: string, bytes: Buffer, model?: "Slim") {
  await page.button("Add skin").click();
  const dialog = page.role("dialog");
  await chooseFile(page, `${name}.png`, bytes);
  await dialog.label("Skin name").fill(name);
  if (model) {
    await dialog.role("combobox", "Arm model").click();
    await page.role("option", model).click();
  }
  await dialog.button("Add skin").click();
  await dialog.gone();
  await page.button(`Preview ${name}`).shown();
}

test("the figure shows classic, slim and old-layout arms and the cape on its back", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const { page } = await openWardrobe({ app, drive, standIn }, holdAnimationClock);
  await page.css(".wardrobe-stage .skin-rotation[data-ready]").shown();
  const figure = async (keys: string[]) => (await readFigure(page, keys))[0];

  await addSkinFile(page, "Cool Classic", coolSkin());
  const classic = await waitFor(async () => {
    const seen = await figure(FRONT);
    return seen && seen.head > 0 && seen.leftArm > 0 ? seen : undefined;
  });
  expect(classic.body).toBeGreaterThan(0);
  // A few edge pixels blend into green where the cape peeks out beside the body.
  expect(classic.rightArmOnRight).toBeLessThan(classic.rightArm / 20);

  // The account wears a red and gold cape, which the back view shows over the body.
  const back = await waitFor(async () => {
    const seen = await figure(BACK);
    return seen && seen.warm > 0 ? seen : undefined;
  });
  expect(back.warm).toBeGreaterThan(back.body);
  await page.button("No cape").click();
  await waitFor(async () => (await figure(BACK))?.warm === 0, "the cape to go");

  await addSkinFile(page, "Cool Slim", coolSkin(), "Slim");
  const slim = await waitFor(async () => {
    const seen = await figure(FRONT);
    return seen && seen.rightArmWidth > 0 && seen.rightArmWidth < classic.rightArmWidth ? seen : undefined;
  });
  // Three texels wide instead of four.
  expect(slim.rightArmWidth / classic.rightArmWidth).toBeCloseTo(0.75, 1);
  expect(slim.leftArm).toBeGreaterThan(0);

  // The old layout has no left limbs of its own: the left arm is the right one, mirrored.
  await addSkinFile(page, "Cool Legacy", coolSkin(true));
  const legacy = await waitFor(async () => {
    const seen = await figure(FRONT);
    return seen && seen.leftArm === 0 && seen.rightArmOnRight > 0 ? seen : undefined;
  });
  expect(legacy.rightArmOnRight / legacy.rightArm).toBeGreaterThan(0.4);
  expect(legacy.head).toBeGreaterThan(0);
});

/** Counts the page's WebGL draw calls over the next `frames` frames. */
function drawsOver(page: Page, frames: number): Promise<number> {
  return page.evaluate(
    (frames: number) =>
      new Promise<number>((resolve) => {
        const gl = WebGL2RenderingContext.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
        const counted = window as unknown as { draws?: number };
        if (counted.draws === undefined) {
          counted.draws = 0;
          for (const name of ["drawElements", "drawArrays"]) {
            const original = gl[name];
            gl[name] = function (this: unknown, ...args: unknown[]) {
              counted.draws = (counted.draws ?? 0) + 1;
              return original?.apply(this, args);
            };
          }
        }
        const start = counted.draws;
        let left = frames;
        const frame = () => (--left > 0 ? requestAnimationFrame(frame) : resolve((counted.draws ?? 0) - start));
        requestAnimationFrame(frame);
      }),
    frames,
  );
}

test("the figure's gestures bring out the map and a snack, and a figure out of view draws nothing", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const { page } = await openWardrobe({ app, drive, standIn }, holdAnimationClock);
  await page.css(".wardrobe-stage .skin-rotation[data-ready]").shown();
  await addSkinFile(page, "Cool Classic", coolSkin());
  await page.button("No cape").click();
  await waitFor(async () => {
    const [seen] = await readFigure(page, BACK);
    return seen && seen.head > 0 && seen.warm === 0;
  }, "the cool figure without a cape");

  // Every gesture of the cycle has played once within 85 s of animation, whatever the random start.
  const frames = await readFigure(page, FRONT, 1700, 5);
  // Each stretch of frames with something warm in the figure's hands is one prop: the map is mostly pale paper.
  const shown: string[] = [];
  let warm = 0;
  let pale = 0;
  for (const frame of [...frames, { warm: 0, pale: 0 }]) {
    if (frame.warm === 0 && warm > 0) shown.push(pale > warm / 4 ? "map" : "food");
    [warm, pale] = frame.warm === 0 ? [0, 0] : [warm + frame.warm, pale + frame.pale];
  }
  expect(shown).toEqual(["map", "food"]);
  // Nothing but breathing for the first six seconds.
  expect(frames.slice(0, 24).every(({ warm }) => warm === 0)).toBe(true);

  expect(await drawsOver(page, 10)).toBeGreaterThan(0);
  await page.evaluate(() => {
    const stage = document.querySelector<HTMLElement>(".wardrobe-stage");
    if (stage) stage.style.transform = "translateY(-100000px)";
  });
  await waitFor(async () => (await drawsOver(page, 10)) === 0, "the hidden figure to stop drawing");
  expect(await drawsOver(page, 30)).toBe(0);
  await page.evaluate(() => document.querySelector<HTMLElement>(".wardrobe-stage")?.style.removeProperty("transform"));
  await waitFor(async () => (await drawsOver(page, 10)) > 0, "the figure to draw again");
});
