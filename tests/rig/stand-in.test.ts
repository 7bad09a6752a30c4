/** The other tests trust the stand-in to misbehave exactly as told. Here curl and unzip check that it does. */
import { readFileSync } from "node:fs";
import { join } from "node:path";

import { hosts, json, png, refuse, seededBytes, status, zip, type Router } from "../stand-in";
import { expect, test, writeFiles, type Sandbox } from ".";

const curl = (sandbox: Sandbox, ...args: string[]) => sandbox.run("curl", ["-sS", "--fail", ...args]);

class Greeter {
  static hosts = ["greeter.test"];
  constructor(routes: Router) {
    routes.post("greeter.test", "/:name.json/*", (request, { name, rest }) =>
      request.header("X-Key") ? json([name, rest, request.json()]) : refuse(status(401)),
    );
  }
}

test("routes requests, records them and keeps connections", async ({ standIn, sandbox }) => {
  standIn.service(Greeter);
  const url = "https://greeter.test/a%20b.json/c/d?q=%2B";
  expect(await curl(sandbox, "-d", "7", "-H", "x-key: 1", url, url)).toBe('["a b","c/d",7]'.repeat(2));
  expect(standIn.connections).toEqual(["greeter.test"]);
  await expect(curl(sandbox, "-d", "7", url)).rejects.toThrow("401");
  await expect(curl(sandbox, "http://greeter.test/other")).rejects.toThrow("404");
  expect(standIn.requests().map((request) => request.url)).toEqual([url, url, url, "http://greeter.test/other"]);
});

test("faults strike in turn and then give way", async ({ standIn, sandbox }) => {
  const url = standIn.routes.file(`https://${hosts.game_libraries}/a.jar`, "abcdef");
  standIn.faults.truncate(url, { times: 1 });
  standIn.faults.drop(url, { times: 1 });
  standIn.faults.status(hosts.game_libraries, 429, { times: 1 });
  standIn.faults.corrupt(/a\.jar/, { times: 1 });
  for (const failure of ["(18)", "curl: (5", "429"]) await expect(curl(sandbox, url)).rejects.toThrow(failure);
  expect(await curl(sandbox, url)).toMatch(/^abc[^d]ef$/);
  expect(await curl(sandbox, url)).toBe("abcdef");

  standIn.distrust(hosts.game_libraries);
  await expect(curl(sandbox, url)).rejects.toThrow("(60)");
  standIn.setOnline(false);
  await expect(curl(sandbox, url)).rejects.toThrow("502");
});

test("a stall holds answers until it is released", async ({ standIn, sandbox }) => {
  const content = seededBytes("big", 300_000);
  const url = standIn.routes.file("https://files.test/big", content);
  const stall = standIn.faults.stall("files.test/*", { afterBytes: 1000 });
  const downloads = Promise.all(["1", "2", "3"].map((name) => curl(sandbox, "-o", name, url)));
  await stall.reached(3);
  stall.release();
  await downloads;
  expect(standIn.peakConcurrency()).toBe(3);
  expect(readFileSync(join(sandbox.root, "3")).equals(content)).toBe(true);
});

test("made files are what other programs take them for", async ({ sandbox }) => {
  writeFiles(sandbox.root, {
    "a.zip": zip({ link: { content: "/etc", link: true }, "../liar": { content: "x".repeat(99), declaredSize: 5 } }),
    "a.png": png(3, 2, (x, y) => [x, y, 9, 255]),
  });
  expect(await sandbox.run("zipinfo", ["a.zip"])).toMatch(/^lrwxrwxrwx .* link\n-rw-r--r-- .* 5 .* \.\.\/liar$/m);
  expect(await sandbox.run("convert", ["a.png", "txt:"])).toMatch(/^2,1: \(2,1,9,255\)/m);
});

test("the keyring keeps secrets and can be locked", async ({ sandbox, keyring }) => {
  await sandbox.run("sh", ["-c", "printf hush | secret-tool store --label=a kind token"]);
  expect(await keyring.search("kind", "token")).toContain("hush");
  await keyring.lock();
  await expect(sandbox.run("secret-tool", ["lookup", "kind", "token"])).rejects.toThrow();
});
