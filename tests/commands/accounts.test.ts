import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";

import type { AccountErrorRecord, AccountState } from "../../apps/desktop/ui/src/bridge/types/accounts";
import { describe, expect, filesContaining, signIn, test, waitFor, type Drive } from "../rig";
import { Keyring, startSessionBus } from "../rig/session-bus";
import { hosts, redirect, type StandIn } from "../stand-in";
import { GameServices, Microsoft, Players, Xbox } from "../stand-in/services/accounts";
import { REDIRECT_URI } from "../stand-in/services/accounts/tokens";

const SIGN_IN_PAGE = `${hosts.microsoft_login}/oauth20_authorize.srf`;
const TOKEN_SERVICE = `${hosts.microsoft_login}/oauth20_token.srf`;
const KEYRING_SERVICE = ["service", "dar.uradorediviro.vezezide"] as const;

const accountState = (drive: Drive) => drive.call<AccountState>("account_state");
const other = (message: string) => ({ kind: "other", message, retry_after_seconds: null });

/** Leaves the sign-in window open on its page. */
async function openSignInWindow(drive: Drive, standIn: StandIn) {
  standIn.service(Microsoft).choice = null;
  const attempt = drive.call("begin_sign_in");
  await waitFor(() => standIn.requests(SIGN_IN_PAGE).some(({ status }) => status === 200));
  return { attempt };
}

describe("signing in", () => {
  test("survives restarts through the keyring, and leaves no token elsewhere", async ({
    drive,
    standIn,
    sandbox,
    keyring,
  }) => {
    const { uuid, name } = await signIn(drive, standIn);
    expect(await accountState(drive)).toMatchObject({ account: { uuid, name }, remembered: true, notice: null });
    expect(standIn.requests(REDIRECT_URI)).toEqual([]);

    // A refresh token is good once, so the second restart needs the one that the first was given.
    for (let restarts = 0; restarts < 2; restarts++) {
      await drive.restart();
      expect(await drive.call("account")).toMatchObject({ account: { name }, remembered: true });
    }

    const { refreshTokens, accessTokens } = standIn.service(Microsoft);
    expect(await keyring.search(...KEYRING_SERVICE)).toContain(refreshTokens.issued.at(-1));
    const seen = JSON.stringify(await accountState(drive)) + drive.stderr;
    for (const token of [refreshTokens, accessTokens, standIn.service(GameServices).accessTokens].flatMap(
      ({ issued }) => issued,
    )) {
      expect(filesContaining(sandbox.home, token)).toEqual([]);
      expect(seen).not.toContain(token);
    }

    await drive.call("sign_out");
    expect(await keyring.search(...KEYRING_SERVICE)).toBe("");
    await drive.restart();
    expect(await drive.call("account")).toEqual({
      recent_skins: [],
      accounts: [],
      account: null,
      profile: null,
      remembered: false,
      remember_enabled: true,
      notice: null,
    });
  });

  test("lasts until exit without a keyring, and says so", async ({ drive, standIn, sandbox }) => {
    const { uuid } = await signIn(drive, standIn);
    expect(await accountState(drive)).toMatchObject({
      accounts: [{ remembered: false, needs_sign_in: false }],
      notice: expect.stringMatching(/^Signed in for this session\. Sign-in could not be saved in secure storage\./),
    });
    expect(await drive.failure("remember_account")).toContain("No keyring is available");
    expect(filesContaining(sandbox.root, standIn.service(Microsoft).refreshTokens.issued[0]!)).toEqual([]);

    await drive.restart();
    expect(await accountState(drive)).toMatchObject({
      account: null,
      profile: { uuid },
      accounts: [{ needs_sign_in: true }],
    });
    expect(await drive.failure("account")).toMatchObject({ kind: "sign_in_required" });
    expect(await drive.call("remove_account", { uuid })).toMatchObject({ accounts: [], profile: null });
  });

  test("can be saved once a keyring appears", async ({ drive, standIn, sandbox }) => {
    await startSessionBus(sandbox);
    await signIn(drive, standIn);
    await Keyring.start(sandbox);
    expect(await drive.call("remember_account")).toMatchObject({ remembered: true, notice: null });
    await drive.restart();
    expect(await drive.call("account")).toMatchObject({ account: { name: "Aspen_Vale" } });
  });

  test("is not taken for lost while the keyring is locked", async ({ drive, standIn, keyring }) => {
    const { uuid } = await signIn(drive, standIn);
    await drive.stop();
    await keyring.lock();
    expect(await drive.failure("account")).toEqual(
      other("Could not read the saved sign-in. Unlock your keyring and try again."),
    );
    expect(await drive.failure("remove_account", { uuid })).toContain("Could not remove the saved sign-in");
    expect((await accountState(drive)).accounts).toMatchObject([{ remembered: true, needs_sign_in: false }]);
  });

  test("follows the services' clock when this machine's is off", async ({ drive, standIn }) => {
    standIn.service(Xbox).clockOffsetMs = 3 * 3_600_000;
    await signIn(drive, standIn);
    expect(standIn.requests(hosts.xbox_device).map(({ status }) => status)).toEqual([403, 200]);
  });

  test.for([
    ["code=stolen&state=forged", "Microsoft sign-in could not be verified; try again"],
    ["error=access_denied", "Microsoft sign-in was not completed; try again"],
  ])("refuses the redirect %s without spending it", async ([query, message], { drive, standIn }) => {
    standIn.faults.reply(SIGN_IN_PAGE, redirect(`${REDIRECT_URI}?${query}`));
    expect(await drive.failure("begin_sign_in")).toEqual(other(message!));
    expect(standIn.requests(TOKEN_SERVICE)).toEqual([]);
  });

  test("tells what an account lacks, and adds none", async ({ drive, standIn }) => {
    const player = standIn.service(Players).named("Aspen_Vale");
    const cases = [
      ["xbox profile", "has no Xbox profile"],
      ["the game", "does not own Minecraft"],
      ["game profile", "Microsoft did not return a Minecraft profile"],
    ] as const;
    for (const [lack, message] of cases) {
      player.lacks = lack;
      expect((await drive.failure<AccountErrorRecord>("begin_sign_in")).message).toContain(message);
    }
    expect((await accountState(drive)).accounts).toEqual([]);
  });

  test("keeps a rate limit's kind only before the window opens", async ({ drive, standIn }) => {
    const message = "Too many sign-in requests. Try again later.";
    standIn.faults.status(hosts.xbox_device, 429, { times: 1, headers: { "retry-after": "7" } });
    standIn.faults.status(TOKEN_SERVICE, 429, { times: 1, headers: { "retry-after": "7" } });
    expect(await drive.failure("begin_sign_in")).toEqual({ kind: "rate_limited", message, retry_after_seconds: 7 });
    expect(await drive.failure("begin_sign_in")).toEqual(other(message));
  });
});

describe("an open sign-in window", () => {
  test("excludes a second one and account changes until it is cancelled", async ({ drive, standIn }) => {
    const { uuid } = await signIn(drive, standIn);
    const { attempt } = await openSignInWindow(drive, standIn);
    expect(await drive.failure("begin_sign_in")).toEqual(other("A sign-in is already in progress"));
    expect(await drive.failure("remove_account", { uuid })).toBe("Finish or cancel adding an account first");

    await drive.call("cancel_sign_in");
    await signIn(drive, standIn, "JuniperFox");
    expect(await attempt).toBeNull();
    expect((await accountState(drive)).accounts).toHaveLength(2);
  });

  test("can be closed by the player, who may then try again", async ({ drive, standIn }) => {
    standIn.faults.status(SIGN_IN_PAGE, 404, { times: 1 });
    expect(await drive.call("begin_sign_in")).toBeNull();
    await signIn(drive, standIn);
  });

  test("does not hold up the exit", async ({ drive, standIn }) => {
    await openSignInWindow(drive, standIn);
    expect(await drive.kill("SIGTERM")).toMatchObject({ code: 0 });
  });
});

describe("a refresh", () => {
  test("fails with the kind that the page acts on", async ({ drive, standIn, keyring }) => {
    standIn.service(GameServices).tokenLifetimeSeconds = 0;
    // Or opening a backend session would refresh too, and the faults below could strike it half-way.
    standIn.faults.status(hosts.backend, 503);
    const player = await signIn(drive, standIn);

    const limited = standIn.faults.status(TOKEN_SERVICE, 429, { headers: { "retry-after": "120" } });
    expect(await drive.failure("account")).toMatchObject({ kind: "rate_limited", retry_after_seconds: 120 });
    limited.release();

    // This strikes after the refresh token was exchanged, so the next attempt needs the new one.
    const down = standIn.faults.status(hosts.xbox_xsts, 503);
    expect(await drive.failure("account")).toMatchObject({ kind: "service", retry_after_seconds: null });
    down.release();
    await drive.restart();
    await drive.call("account");

    standIn.setOnline(false);
    expect(await drive.failure("account")).toMatchObject({ kind: "network" });
    standIn.setOnline(true);

    standIn.service(Microsoft).revoke(player);
    expect(await drive.failure("account")).toMatchObject({ kind: "sign_in_required" });
    expect(await accountState(drive)).toMatchObject({
      account: null,
      accounts: [{ remembered: false, needs_sign_in: true }],
      notice: "Saved sign-in expired or was revoked. Sign in again.",
    });
    expect(await keyring.search(...KEYRING_SERVICE)).toBe("");

    await signIn(drive, standIn);
    expect(await accountState(drive)).toMatchObject({ accounts: [{ remembered: true }], notice: null });
  });
});

describe("switching", () => {
  test("works after a restart, and keeps the old account when it fails", async ({ drive, standIn, keyring: _ }) => {
    const aspen = await signIn(drive, standIn, "Aspen_Vale");
    const juniper = await signIn(drive, standIn, "JuniperFox");
    const cobalt = await signIn(drive, standIn, "Cobalt_Wren");
    await drive.restart();
    expect((await accountState(drive)).accounts.map((each) => each.needs_sign_in)).toEqual([false, false, false]);
    expect(await drive.call("select_account", { uuid: juniper.uuid })).toMatchObject({
      account: { name: juniper.name },
    });

    standIn.service(Microsoft).revoke(aspen);
    expect(await drive.failure("select_account", { uuid: aspen.uuid })).toMatchObject({ kind: "sign_in_required" });
    expect(await accountState(drive)).toMatchObject({
      account: { name: juniper.name },
      profile: { name: juniper.name },
    });
    expect(await drive.failure("select_account", { uuid: cobalt.uuid.toUpperCase() })).toEqual(
      other("Account is no longer available; add it again"),
    );

    await drive.call("remove_account", { uuid: aspen.uuid });
    await drive.restart();
    expect(await accountState(drive)).toMatchObject({ profile: { name: juniper.name }, accounts: { length: 2 } });
  });

  test("is undone when the list cannot be saved, which a refresh only mentions", async ({
    drive,
    standIn,
    sandbox,
  }) => {
    const aspen = await signIn(drive, standIn, "Aspen_Vale");
    await signIn(drive, standIn, "JuniperFox");
    const catalog = join(sandbox.dataDir, "accounts.json");
    rmSync(catalog);
    mkdirSync(catalog);

    expect(await drive.failure("select_account", { uuid: aspen.uuid })).toEqual(
      other("Could not save the selected account"),
    );
    expect(await drive.call("account")).toMatchObject({
      account: { name: "JuniperFox" },
      notice: expect.stringContaining("the account list could not be saved"),
    });
  });
});
