import { rmSync } from "node:fs";
import { join } from "node:path";

import { onTestFinished } from "vitest";

import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import { signIn } from "../rig/sign-in";
import { gameReport, noteJoins, scriptGame } from "../stand-in/game";
import { GameServer } from "../stand-in/game/server";
import { expect, test, writeFiles } from "./rig";

/** A message as a hostile server could send it: markup, a script address and far too much text. */
const HOSTILE_MOTD = {
  text: "§6Gold Coast §r§lSMP ",
  extra: [
    { text: `<img src=x onerror="document.title='owned'"><script>document.title='owned'</script>${"A".repeat(5000)}` },
  ],
};

test("a world and a server start from their cards, and a hostile message is cut and shown as text", async ({
  keyring: _,
  app,
  drive,
  standIn,
}) => {
  await signIn(drive, standIn);
  const instance = await drive.call<Instance>("create_instance", { name: "Skylands", gameVersion: "1.21.1" });
  const server = await GameServer.start({ players: { online: 7, max: 20 }, description: HOSTILE_MOTD });
  onTestFinished(() => server.close());
  noteJoins(instance, [
    { type: "singleplayer", id: "island", name: "Island" },
    { type: "multiplayer", id: server.address, name: "Gold Coast" },
  ]);
  writeFiles(instance.directory, { "saves/island/level.dat": "a world" });
  scriptGame(instance.directory, { then: "quit" });
  await drive.stop();

  const page = await app.start();
  const serverCard = page.role("article", "Gold Coast");
  await serverCard.text("7 online").shown();
  await serverCard.text("Gold Coast").nth(1).shown();
  expect(await page.evaluate(() => document.title)).not.toBe("owned");
  expect(
    await page.evaluate(() => document.querySelectorAll(".quick-play-motd img, .quick-play-motd script").length),
  ).toBe(0);
  const shown = await page.evaluate(() => document.querySelector(".quick-play-motd")?.textContent?.length ?? 0);
  expect(shown).toBe(2048);

  await page.button("Switch to grid view").click();

  await page.role("article", "Island").button("Play Skylands").click();
  const report = await gameReport(instance.directory);
  expect(report.args.join(" ")).toContain("island");
  await page.role("article", "Island").button("Play Skylands").shown();

  rmSync(join(instance.directory, "stand-in/reported"));
  await serverCard.button("Play Skylands").click();
  expect((await gameReport(instance.directory)).args.join(" ")).toContain(String(server.port));
});
