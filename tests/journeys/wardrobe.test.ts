import { createHash } from "node:crypto";

import { png } from "../stand-in";
import { Players } from "../stand-in/services/accounts";
import { expect, signIn, test, waitFor, type Page } from "./rig";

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

test("a skin added by name is worn with a cape, shows as equipped, and the library outlasts a restart", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const player = await signIn(drive, standIn, "Aspen_Vale");
  await drive.stop();
  const page = await app.start();
  await page.role("link", "Wardrobe").click();

  // What the account wears comes into the library by itself, once.
  await page.button("Aspen_Vale, equipped").shown();
  await page.css(".skin-rotation[data-ready]").shown();

  await page.button("Add skin").click();
  const dialog = page.role("dialog");
  await dialog.label("Or enter a Java username").fill("JuniperFox");
  await dialog.button("Add skin").click();
  await dialog.gone();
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
  await signIn(drive, standIn, "Aspen_Vale");
  await drive.stop();
  const page = await app.start();
  await page.role("link", "Wardrobe").click();
  await page.css(".wardrobe-stage .skin-rotation[data-ready]").shown();

  await page.evaluate(() => {
    const canvas = document.querySelector<HTMLCanvasElement>(".wardrobe-stage .skin-rotation canvas");
    canvas?.getContext("webgl2")?.getExtension("WEBGL_lose_context")?.loseContext();
  });
  await page.role("img", "Aspen_Vale’s Minecraft skin, front view").shown();

  await page.button("Add skin").click();
  await page.role("dialog").label("Or enter a Java username").fill("JuniperFox");
  await page.role("dialog").button("Add skin").click();
  await page.css(".wardrobe-stage .skin-rotation[data-ready]").shown();
  await page.role("img", "Aspen_Vale’s Minecraft skin, front view").gone();
});

test("a skin added from a file keeps classic arms for the old layout and is uploaded on apply", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  const player = await signIn(drive, standIn, "Aspen_Vale");
  await drive.stop();
  const page = await app.start();
  await page.role("link", "Wardrobe").click();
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
});
