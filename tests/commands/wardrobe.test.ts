import { readFileSync } from "node:fs";
import { join } from "node:path";

import { describe, expect, listFiles, signIn, test } from "../rig";
import { hosts, json, png, status } from "../stand-in";
import { Players } from "../stand-in/services/accounts";
import type { Player } from "../stand-in/services/accounts/players";

const PROFILE = `${hosts.game_services}/minecraft/profile`;
const NOT_A_SKIN = "Choose a 64 × 64 or 64 × 32 Minecraft skin PNG";

const image = (height: number) => [...png(64, height, (x, y) => [x, y, 13, 255])];
/** As the launcher hands it on. */
const skinOf = ({ skin }: Player) => ({ url: skin?.url.replace("http:", "https:"), model: skin?.model });

describe("looking up", () => {
  test("finds a player, the published skin and its image", async ({ drive, standIn }) => {
    const juniper = standIn.service(Players).named("JuniperFox");
    expect(await drive.call("lookup_player", { username: " juniperfox " })).toEqual({
      id: juniper.id,
      name: "JuniperFox",
    });
    expect(await drive.call("lookup_skin", { username: "JuniperFox" })).toEqual(skinOf(juniper));
    expect((await drive.call<number[]>("skin_png", { skin: juniper.skin })).slice(0, 4)).toEqual([137, 80, 78, 71]);

    expect(await drive.call("lookup_player", { username: "Nobody" })).toBeNull();
    expect(await drive.failure("lookup_skin", { username: "Nobody" })).toBe("No Java player found with that username.");
    juniper.skin = undefined;
    expect(await drive.call("player_skin", { id: juniper.id })).toBeNull();
    expect(await drive.failure("lookup_skin", { username: "JuniperFox" })).toBe("This player has no published skin.");
  });

  test("sends nothing for what is no name or no texture address", async ({ drive, standIn }) => {
    for (const username of ["", "a-b", "../profile", "a".repeat(17)]) {
      expect(await drive.failure("lookup_player", { username })).toContain("Enter a Java username");
    }
    const skin = { url: "https://evil.test/texture/ab", model: "classic" };
    expect(await drive.failure("skin_png", { skin })).toBe("Invalid Minecraft texture address");
    expect(standIn.connections).toEqual([]);
  });

  test("does not believe a wrong answer", async ({ drive, standIn }) => {
    const players = standIn.service(Players);
    const aspen = players.named("Aspen_Vale");
    const answers = [
      [status(429), "Too many username lookups. Try again later."],
      [status(500), "Minecraft couldn’t look up this player right now."],
      [json({ name: aspen.name }), "Invalid Minecraft player profile"],
      [json({ id: aspen.uuid, name: "Another" }), "Minecraft returned a different player."],
    ] as const;
    for (const [reply, message] of answers) {
      standIn.faults.reply(hosts.game_services, reply, { times: 1 });
      expect(await drive.failure("lookup_player", { username: aspen.name })).toContain(message);
    }

    aspen.skin = { url: "https://evil.test/texture/ab", model: "classic" };
    expect(await drive.failure("player_skin", { id: aspen.id })).toBe("Invalid Minecraft texture address");
    const url = players.publish(Buffer.concat([Buffer.from(image(64)), Buffer.alloc(2 << 20)]));
    expect(await drive.failure("skin_png", { skin: { url, model: "classic" } })).toBe(NOT_A_SKIN);
  });
});

describe("changing the wardrobe", () => {
  test("uploads a skin, and returns to the one before from the recent skins", async ({ drive, standIn }) => {
    const player = await signIn(drive, standIn);
    const change = (change: object) => drive.call("change_wardrobe", { uuid: player.uuid, change });
    const first = skinOf(player);

    const state = await change({ kind: "skin", model: "slim", png: image(64) });
    const uploaded = skinOf(player);
    expect(state).toMatchObject({ account: { skin: { ...uploaded, model: "slim" } }, recent_skins: [first] });
    expect(await drive.call("skin_png", { skin: uploaded })).toEqual(image(64));

    await change({ kind: "texture", skin: first });
    await drive.restart();
    expect(await drive.call("account_state")).toMatchObject({ profile: { skin: first }, recent_skins: [uploaded] });
  });

  test("shows and hides a cape, reloading the profile after an empty answer", async ({ drive, standIn }) => {
    const player = await signIn(drive, standIn);
    const change = (id?: string) => drive.call("change_wardrobe", { uuid: player.uuid, change: { kind: "cape", id } });
    const showing = (...shown: boolean[]) => ({
      account: { capes: shown.map((active) => ({ active })) },
      recent_skins: [],
    });

    expect(await change(player.capes[1]?.id)).toMatchObject(showing(false, true));
    expect(await change()).toMatchObject(showing(false, false));

    player.activeCape = player.capes[0]?.id;
    standIn.faults.status(`${PROFILE}/capes/active`, 204);
    expect(await change(player.activeCape)).toMatchObject(showing(true, false));
  });

  test("sends no change that is not the account's to make", async ({ drive, standIn }) => {
    const { id, uuid } = await signIn(drive, standIn);
    const foreignCape = standIn.service(Players).named("JuniperFox").capes[0]?.id;
    const foreignSkin = { url: "https://evil.test/texture/ab", model: "classic" };
    const cases = [
      [uuid, { kind: "texture", skin: foreignSkin }, "Invalid Minecraft skin texture"],
      [uuid, { kind: "cape", id: foreignCape }, "This account does not own that cape"],
      [uuid, { kind: "skin", model: "classic", png: image(48) }, NOT_A_SKIN],
      [id, { kind: "cape" }, "Your selected account changed; try again"],
    ] as const;
    for (const [uuid, change, message] of cases) {
      expect(await drive.failure("change_wardrobe", { uuid, change })).toBe(message);
    }
    expect(standIn.requests(`${PROFILE}/*`)).toEqual([]);
  });

  test("keeps the profile when the service refuses or answers for another", async ({ drive, standIn }) => {
    const { uuid } = await signIn(drive, standIn);
    const before = await drive.call("account_state");
    const hideCape = () => drive.failure("change_wardrobe", { uuid, change: { kind: "cape" } });

    standIn.faults.status(`${PROFILE}/*`, 429, { times: 1 });
    expect(await hideCape()).toBe("Minecraft could not update your appearance (HTTP 429)");
    standIn.faults.reply(`${PROFILE}/*`, json({ id: "1".repeat(32), name: "Another" }));
    expect(await hideCape()).toBe("Minecraft returned a different profile");
    expect(await drive.call("account_state")).toEqual(before);
  });
});

test("a skin is exported under a safe name, and anything else not at all", async ({ drive, sandbox }) => {
  expect(await drive.failure("export_skin_png", { name: "Odd", model: "classic", png: image(48) })).toBe(NOT_A_SKIN);
  await drive.call("export_skin_png", { name: "../Mine?", model: "classic", png: image(32) });
  expect(listFiles(sandbox.downloads)).toEqual(["_Mine_.png"]);
  expect([...readFileSync(join(sandbox.downloads, "_Mine_.png"))]).toEqual(image(32));
});
