/**
 * Fetching and verifying a launcher update, against fetching the same package while it is hashed for its signature as
 * its bytes arrive, the check of the signature and its trusted comment, and a sync.
 */
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { buildFolder } from "../tests/rig/paths";
import { seededBytes, sha1 } from "../tests/stand-in";
import { Updates } from "../tests/stand-in/services/updates";
import { benchmark, memory, timed, timedFetch } from "./rig";
import { spoiled } from "./rig/spoil";

const SIZE = 96 << 20;

await benchmark(async ({ drive, standIn, sandbox }) => {
  const body = seededBytes("update", SIZE);
  const digest = sha1(body);
  const url = standIn.service(Updates).release({ body, version: "0.2.0" });
  const signature = join(sandbox.root, "package.minisig");
  writeFileSync(signature, Buffer.from(standIn.service(Updates).signatureOf("preview"), "base64"));
  const fetched = join(sandbox.root, "fetched");

  let peak = 0;
  return {
    measures: "fetching and verifying a 96 MB update",
    floorIs: "one fetch, hashed for its minisign signature as its bytes arrive, the signature's check and a sync",
    target: 1.5,
    launcher: async () => {
      await drive.stop();
      rmSync(join(sandbox.dataDir, "launcher-update"), { recursive: true, force: true });
      await drive.start();
      const time = await timed(() => drive.call("check_launcher_update", { force: true }));
      const { phase } = await drive.call<{ phase: string }>("launcher_update_status");
      if (phase !== "ready") throw new Error(`The update ended as ${phase}`);
      const kept = spoiled("package-digest", sha1(readFileSync(join(sandbox.dataDir, "launcher-update/package.bin"))));
      if (kept !== digest) throw new Error(`The update kept a package of digest ${kept}, not ${digest}`);
      peak = Math.max(peak, memory.peak(drive.pid));
      return time;
    },
    floor: async () => {
      rmSync(fetched, { force: true });
      const check = { publicKey: join(buildFolder, "test-update-key/update.pub"), signature };
      return timedFetch(sandbox, { files: [{ url, output: fetched }], connections: 1, check, sync: sandbox.root });
    },
    remark: () => `peak memory ${peak.toFixed(0)} MB for a ${SIZE >> 20} MB package`,
  };
});
