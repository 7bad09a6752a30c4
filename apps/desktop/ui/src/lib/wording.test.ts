import { expect, test } from "vitest";
import { formatBytes, formatCatalogueName } from "./format";
import { relativeTime } from "./relativeTime";
import { DAY, HOUR, MINUTE } from "./time";
import { versionOptionText } from "./versionLabels";

// Figures and times are worded in the locale of whoever runs the tests.
const figure = (value: number, minimumFractionDigits = 0) => value.toLocaleString(undefined, { minimumFractionDigits });
const ago = (count: number, unit: Intl.RelativeTimeFormatUnit) =>
  new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(-count, unit);

test.each([
  [-HOUR, false, "just now"],
  [MINUTE - 1, false, "just now"],
  [90 * MINUTE, false, ago(1, "hour")],
  [29 * DAY, false, ago(4, "week")],
  [800 * DAY, false, ago(2, "year")],
  [23 * HOUR, true, "Today"],
  [47 * HOUR, true, "Yesterday"],
  [2 * DAY, true, ago(2, "day")],
])("an age of %d ms (day words: %s) reads %s", (age, dayWords, text) => {
  const time = "2024-05-01T12:00:00Z";
  expect(relativeTime(time, Date.parse(time) + age, dayWords)).toBe(text);
});

test("a time that does not parse reads as nothing", () => {
  expect(relativeTime("soon")).toBe("");
});

test.each([
  [0, "compact", `${figure(0)} B`],
  [1023, "compact", `${figure(1023)} B`],
  [1536, "compact", `${figure(1.5)} KiB`],
  [2 ** 20, "fixed", `${figure(1, 1)} MiB`],
  [2 ** 41, "compact", `${figure(2048)} GiB`],
] as const)("%d bytes in the %s style read %s", (bytes, style, text) => {
  expect(formatBytes(bytes, style)).toBe(text);
});

test("catalogue names", () => {
  expect(["game-mechanics", "16x-", "a--b"].map(formatCatalogueName)).toEqual([
    "Game Mechanics",
    "16x or lower",
    "A B",
  ]);
});

test.each([
  ["Lamp for Fabric 1.20.1", "2.0", "instance", "2.0 · Beta"],
  ["Lamp for Fabric 1.20.1", "", "instance", "Lamp · Beta"],
  ["Lamp for Fabric 1.20.1", "Lamp for Fabric 1.20.1", "instance", "Lamp · Beta"],
  ["Lamp for Forge 1.20.1", "", "instance", "Lamp for Forge 1.20.1 · Beta"],
  ["Lamp for Fabric 1.20", "", "instance", "Lamp for Fabric 1.20 · Beta"],
  ["Lamp for Fabric 1.20.1", "2.0", "modpack", "Lamp for Fabric 1.20.1 · Fabric · NeoForge · Beta"],
] as const)("version %j numbered %j in the %s picker reads %j", (name, version_number, picker, text) => {
  const loaders = ["fabric", "NeoForge", "neoforge"];
  const version = { name, version_number, version_type: "beta", loaders, game_versions: ["1.20.1"] };
  expect(versionOptionText(version, picker)).toBe(text);
});
