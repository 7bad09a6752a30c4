import { symlinkSync, utimesSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import type { LogTail } from "../../apps/desktop/ui/src/bridge/types/game";
import { createInstance, expect, test, writeFiles, type Drive } from "../rig";
import { hosts, json, status, text, type Content } from "../stand-in";
import { Paste } from "../stand-in/services/paste";

const numbered = (count: number) => Array.from({ length: count }, (_, index) => `Line ${index + 1}`);

async function instanceWithLogs(drive: Drive, logs: Record<string, Content>) {
  const { id, directory } = await createInstance(drive);
  writeFiles(join(directory, "logs"), logs);
  return { id, folder: join(directory, "logs") };
}

test("logs are listed newest first, and nothing else is listed or read", async ({ drive, sandbox }) => {
  const { id, folder } = await instanceWithLogs(drive, {
    "b.log": "",
    "a.log.gz": "",
    "c.log": "",
    "notes.txt": "",
    "folder.log/x": "",
  });
  writeFiles(sandbox.home, { "private.log": "not a game's" });
  symlinkSync(join(sandbox.home, "private.log"), join(folder, "link.log"));
  for (const [name, time] of Object.entries({ "a.log.gz": 1, "b.log": 1, "c.log": 2 }))
    utimesSync(join(folder, name), time, time);

  expect(await drive.call("log_files", { id })).toEqual([
    { name: "c.log", modified: 2000 },
    { name: "a.log.gz", modified: 1000 },
    { name: "b.log", modified: 1000 },
  ]);
  for (const [name, failure] of Object.entries({
    "notes.txt": "Invalid log filename",
    "../logs/b.log": "Invalid log filename",
    "folder.log": "The selected log must be a regular file",
    "link.log": "The selected log must be a regular file",
    "missing.log": `Could not open the selected log: Could not open ${join(folder, "missing.log")}: No such file`,
  })) {
    expect(await drive.failure("read_log_file", { id, name })).toContain(failure);
  }

  const other = await createInstance(drive);
  expect(await drive.call("log_files", { id: other.id })).toEqual([]);
  symlinkSync(sandbox.home, join(other.directory, "logs"));
  expect(await drive.failure("read_log_file", { id: other.id, name: "private.log" })).toBe(
    "The logs folder must not be a symbolic link",
  );
});

test("a log shows its last 5,000 lines, and a gzip bomb stops at the limit", async ({ drive }) => {
  const megabytes = (count: number) => Buffer.alloc(count << 20, "\n");
  const packed = gzipSync(numbered(5001).join("\r\n"));
  const { id } = await instanceWithLogs(drive, {
    "whole.log": `${numbered(5000).join("\n")}\n`,
    "long.log.gz": packed,
    "odd.log": Buffer.from("caf\xe9 --accessToken 0123456789abcdef", "latin1"),
    "cut.log.gz": packed.subarray(0, -20),
    "limit.log.gz": gzipSync(megabytes(8)),
    "bomb.log.gz": Buffer.concat(Array(1000).fill(gzipSync(megabytes(16)))),
  });
  const read = (name: string) => drive.call<LogTail>("read_log_file", { id, name });

  expect(await read("whole.log")).toEqual({ lines: numbered(5000), truncated: false });
  expect(await read("long.log.gz")).toEqual({ lines: numbered(5001).slice(1), truncated: true });
  expect((await read("odd.log")).lines).toEqual(["caf\ufffd --accessToken <redacted-token>"]);
  expect((await read("limit.log.gz")).truncated).toBe(true);
  await expect(read("cut.log.gz")).rejects.toThrow("Could not read the selected log");
  await expect(read("bomb.log.gz")).rejects.toThrow("This log exceeds the 8 MiB viewing limit");
});

test("sharing uploads the redacted end of a log", async ({ drive, standIn }) => {
  const { id } = await instanceWithLogs(drive, {
    "latest.log": [...numbered(30_000), "Bearer 0123456789abcdef"].join("\r\n"),
    "blank.log": "\n \n",
  });
  expect(await drive.failure("share_log", { id, source: { saved: { name: "blank.log" } } })).toBe("This log is empty");
  expect(await drive.call("share_log", { id, source: { saved: { name: "latest.log" } } })).toBe(
    `https://${hosts.log_paste_pages}/Log1`,
  );
  const content = [...numbered(30_000).slice(-24_999), "Bearer <redacted-token>"].join("\n");
  expect(standIn.service(Paste).logs).toEqual([{ content, source: "Project Velmor" }]);
});

test("each way in which the paste service fails has its sentence", async ({ drive, standIn }) => {
  const { id } = await instanceWithLogs(drive, { "latest.log": "Hello" });
  const share = () => drive.failure("share_log", { id, source: { saved: { name: "latest.log" } } });
  for (const [reply, sentence] of [
    [status(413), "did not accept this log"],
    [json({ success: false }), "did not accept this log"],
    [text("<html>"), "response was invalid"],
    [json({ success: true, id: "../elsewhere" }), "returned no share link"],
  ] as const) {
    standIn.faults.reply(hosts.log_paste_api, reply, { times: 1 });
    expect(await share()).toContain(sentence);
  }
  standIn.setOnline(false);
  expect(await share()).toContain("unreachable");
});
