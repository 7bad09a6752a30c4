import { expect, test } from "vitest";
import type { PackProgressEvent } from "../../bridge";
import { initialProgress, type PackInstall } from "../../stores/packInstall";
import { packFiguresText, packPercent } from "./packFigures";

type Case = [string, Partial<PackProgressEvent>, Partial<PackInstall>, number, string];

const files = { phase: "files", total_bytes: 1000 } as const;

test.each<Case>([
  ["the archive", { phase: "archive", bytes: 500, total_bytes: 1000 }, {}, 2, "500.0 B / 1,000.0 B"],
  ["the first file", files, {}, 5, "0.0 B / 1,000.0 B"],
  ["the first file of a local archive", files, { source: { local: "a.zip" } }, 0, "0.0 B / 1,000.0 B"],
  [
    "an estimate of 118 s",
    { ...files, bytes: 500, bytes_per_second: 5 },
    {},
    50,
    "500.0 B / 1,000.0 B · 5.0 B/s · 2 min left",
  ],
  ["an estimate of 131 s", { ...files, bytes_per_second: 9 }, {}, 5, "0.0 B / 1,000.0 B · 9.0 B/s · 2 min 15s left"],
  ["a requested pause", { ...files, bytes_per_second: 9 }, { pauseRequested: true }, 5, "0.0 B / 1,000.0 B"],
  ["verifying the last bytes", { ...files, bytes: 1000, verified_bytes: 900 }, {}, 95, ""],
  [
    "a resumed install",
    { phase: "archive", bytes: 9, total_bytes: 10, resume_checkpoint: { bytes: 500, total: 1000 } },
    {},
    50,
    "500.0 B / 1,000.0 B",
  ],
  [
    "overrides alone",
    { phase: "overrides", total: 0, total_bytes: 0, overrides_completed: 2, overrides_total: 3 },
    {},
    97,
    "2 / 3 overrides",
  ],
  ["saving", { phase: "saving" }, {}, 99, ""],
])("%s", (_, progress, fields, percent, figures) => {
  const pack: PackInstall = {
    id: "pack",
    title: "Pack",
    source: { modrinth: "version" },
    state: "working",
    progress: { ...initialProgress(), ...progress },
    ...fields,
  };
  expect([packPercent(pack).value, packFiguresText(pack)]).toEqual([percent, figures]);
});
