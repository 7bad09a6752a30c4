import { readFileSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";

import type { Drive } from "../rig";
import { expect, listFiles, test } from "../rig";
import { classPath, instanceOf, prepare, prepareFailure } from "../rig/installing";
import { hosts, seededBytes } from "../stand-in";
import { GAME_DATA_HOST, inventProfile } from "../stand-in/game/profiles";
import { GameFiles } from "../stand-in/services";

const CLIENT = /\/1\.21\.1\/client\.jar$/;

/** Bytes that the launcher process has read from files and pipes; what it receives from sockets is not counted. */
function bytesRead(drive: Drive): number {
  const io = readFileSync(`/proc/${drive.pid}/io`, "utf8");
  return Number(/^rchar: (\d+)$/m.exec(io)?.[1]);
}

test("two corrupt answers are retried, and a third keeps the old file and leaves no temporary", async ({
  drive,
  standIn,
}) => {
  const instance = await instanceOf(drive, "1.21.1");
  standIn.faults.corrupt(CLIENT, { times: 2 });
  const jar = classPath(await prepare(drive, instance)).at(-1) ?? "";
  expect(standIn.requests(CLIENT)).toHaveLength(3);
  const folder = listFiles(dirname(jar));

  writeFileSync(jar, "an older build");
  standIn.faults.corrupt(CLIENT, { times: 3 });
  expect(await prepareFailure(drive, instance)).toMatch(
    /^Unable to download \S*1\.21\.1\.jar: Download checksum mismatch$/,
  );
  expect(standIn.requests(CLIENT)).toHaveLength(6);
  expect(readFileSync(jar, "utf8")).toBe("an older build");
  expect(listFiles(dirname(jar))).toEqual(folder);
});

test("plain http, a redirect to it and an untrusted certificate are refused", async ({ drive, standIn }) => {
  const profile = inventProfile("1.21.1");
  const secure = profile.downloads.client.url;
  const instance = await instanceOf(drive, "1.21.1");
  const refusals: [string, () => void, RegExp][] = [
    [
      "plain http",
      () =>
        standIn
          .service(GameFiles)
          .publish({ ...profile, downloads: { client: { url: secure.replace("https:", "http:") } } }),
      /Only https addresses are allowed$/,
    ],
    [
      "a redirect",
      () => void standIn.faults.redirect(CLIENT, secure.replace("https:", "http:")),
      /Only https addresses are allowed$/,
    ],
    [
      "an untrusted certificate",
      () => standIn.distrust(GAME_DATA_HOST),
      /The request to piston-data\.mojang\.com failed: .*certificate/i,
    ],
  ];
  for (const [name, arrange, error] of refusals) {
    standIn.service(GameFiles).publish(profile);
    arrange();
    expect(await prepareFailure(drive, instance), name).toMatch(error);
  }
  expect(standIn.requests(({ url }) => url.startsWith("http:"))).toEqual([]);
});

test("downloads share connections and are hashed as they stream", async ({ drive, standIn }) => {
  const client = seededBytes("client", 24 << 20);
  const assets = Object.fromEntries(
    Array.from({ length: 60 }, (_, n) => [`sound/${n}.ogg`, seededBytes(`${n}`, 3000)]),
  );
  standIn.service(GameFiles).publish(inventProfile("1.21.1"), { client, assets });
  const instance = await instanceOf(drive, "1.21.1");

  const before = bytesRead(drive);
  await prepare(drive, instance);
  expect(bytesRead(drive) - before).toBeLessThan(client.length / 4);
  expect(standIn.requests(hosts.game_assets)).toHaveLength(60);
  expect(standIn.connections.filter((host) => host === hosts.game_assets).length).toBeLessThanOrEqual(8);
});
