import { createInstance, describe, expect, signIn, test, waitFor, type Drive } from "../rig";
import { hosts, json, type Request, type StandIn } from "../stand-in";
import { Backend, Players } from "../stand-in/services/accounts";
import type { PlayerName } from "../stand-in/services/accounts/players";

const API = `${hosts.backend}/api/v1`;
const ACCEPT_REQUESTS = { type: "privacy", visible: true, requests: true };

const opensSession = ({ method, address }: Request) => method === "POST" && address === `${API}/session`;

/** Waits until the sign-in has reached the backend, which happens in the background. */
async function goOnline(drive: Drive, standIn: StandIn, name?: PlayerName) {
  const player = await signIn(drive, standIn, name);
  await waitFor(() => standIn.service(Backend).presence.has(player));
  return player;
}

test("the online count needs no account, and must be a whole number", async ({ drive, standIn }) => {
  expect(await drive.call("social_count")).toBe(standIn.service(Backend).online);
  expect(standIn.requests()[0]?.headers).toMatchObject({ "user-agent": "ZaviruvEzodov/Backend" });
  standIn.service(Backend).online = 1.5;
  expect(await drive.failure("social_count")).toContain("Invalid online count");
  standIn.faults.status(hosts.backend, 502);
  expect(await drive.failure("social_count")).toBe("Friends service unavailable. Try again later.");
});

describe("friends", () => {
  test("are changed and read back through one session", async ({ drive, standIn }) => {
    const { id: account } = await signIn(drive, standIn);
    const { id, name } = standIn.service(Players).named("PebbleMoth");
    const actions = [
      { type: "accept", player: id },
      { type: "request", name: "Cobalt_Wren" },
      { type: "privacy", visible: false, requests: true },
      { type: "set_availability", status: "busy" },
    ];
    for (const action of actions) expect(await drive.call("social_change", { account, action })).toBeNull();
    expect(standIn.requests(`${API}/friends`).map((request) => request.json())).toEqual(actions);

    expect(await drive.call("social_snapshot", { account })).toMatchObject({
      privacy: { visible: false, requests: true },
      availability: "busy",
      friends: expect.arrayContaining([
        { id, name, online: false, busy: false },
        expect.objectContaining({ playing: { modpack: { name: "Skyward Isles", icon_url: null } } }),
      ]),
      incoming: [],
      outgoing: [{ name: "Fernwhistle" }, { name: "Cobalt_Wren" }],
    });
    expect(standIn.requests(opensSession)).toHaveLength(1);

    const action = { type: "request", name: "" };
    expect(await drive.failure("social_change", { account, action })).toBe(
      "Check the Minecraft username and try again.",
    );
  });

  test("are not changed by a malformed action, or for an account that is not selected", async ({ drive, standIn }) => {
    const aspen = await signIn(drive, standIn, "Aspen_Vale");
    const juniper = await signIn(drive, standIn, "JuniperFox");
    const cases = [
      [aspen.id, ACCEPT_REQUESTS, "The selected account changed"],
      [juniper.id, { type: "accept", player: aspen.id, extra: 1 }, "unknown field `extra`"],
      [juniper.id, { type: "privacy", visible: true }, "missing field `requests`"],
      [juniper.id, { type: "set_availability", status: "away" }, "unknown variant `away`"],
    ] as const;
    for (const [account, action, message] of cases) {
      expect(await drive.failure("social_change", { account, action })).toContain(message);
    }
    expect(standIn.requests(`${API}/friends`)).toEqual([]);
  });
});

describe("a backend session", () => {
  test("is renewed after a 401, but only once", async ({ drive, standIn }) => {
    const { id: account } = await goOnline(drive, standIn);
    standIn.faults.status(`${API}/friends`, 401, { times: 1 });
    await drive.call("social_change", { account, action: ACCEPT_REQUESTS });
    expect(standIn.requests(opensSession)).toHaveLength(2);

    const refusing = standIn.faults.status(`${API}/friends`, 401);
    expect(await drive.failure("social_change", { account, action: ACCEPT_REQUESTS })).toBe(
      "Your sign-in could not be verified.",
    );
    expect(refusing.hits).toBe(2);
  });

  test("is refused when it is another player's or malformed", async ({ drive, standIn }) => {
    const players = standIn.service(Players);
    let grant = { player: players.named("JuniperFox").id, token: "a".repeat(64) };
    standIn.routes.post(hosts.backend, "/api/v1/session", () => json(grant));
    const { id: account } = await signIn(drive, standIn, "Aspen_Vale");

    expect(await drive.failure("social_snapshot", { account })).toBe("Invalid backend session");
    grant = { player: account, token: "short" };
    expect(await drive.failure("social_snapshot", { account })).toBe("Invalid backend session");
    expect(standIn.requests(`${API}/presence`)).toEqual([]);
  });

  test("follows the selected account, and ends with the launcher", async ({ drive, standIn }) => {
    const { sessions } = standIn.service(Backend);
    await goOnline(drive, standIn, "Aspen_Vale");
    const juniper = await goOnline(drive, standIn, "JuniperFox");
    expect(sessions.meanings()).toEqual([juniper]);
    await drive.stop();
    expect(sessions.meanings()).toEqual([]);
  });

  test("is ended again when the account left while it was being opened", async ({ drive, standIn }) => {
    const opening = standIn.faults.stall(opensSession);
    await signIn(drive, standIn);
    await opening.reached();
    await drive.call("sign_out");
    opening.release();
    await standIn.waitForRequest(({ method }) => method === "DELETE");
    expect(standIn.requests(`${API}/presence`)).toEqual([]);
  });
});

test("an account is reported as playing for as long as its game runs, selected or not", async ({ drive, standIn }) => {
  const { presence } = standIn.service(Backend);
  const aspen = await goOnline(drive, standIn, "Aspen_Vale");
  expect(presence.get(aspen)).toBeNull();

  const { id } = await createInstance(drive);
  await drive.call("prepare", { id, launch: true });
  await waitFor(() => presence.get(aspen));
  await goOnline(drive, standIn, "JuniperFox");
  expect(presence.get(aspen)).toEqual({ modpack: null });

  await drive.call("stop", { id });
  await waitFor(() => !presence.has(aspen));
});
