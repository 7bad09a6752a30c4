import { describe, expect, test } from "vitest";
import type { ScreenshotEntry } from "../../bridge";
import {
  arrangeShots,
  dayLabel,
  describeShot,
  describeShots,
  filmstrip,
  neighbourAfterDeletion,
  tilesInView,
  timeInName,
} from "./gallery";

const NOW = new Date(2026, 5, 10, 15, 0, 0).getTime();

function entry(filename: string, fields: Partial<ScreenshotEntry> = {}): ScreenshotEntry {
  return { instanceId: "a", instanceName: "Alpha", key: filename, filename, modified: NOW - 1000, size: 10, ...fields };
}

const shot = (filename: string, fields: Partial<ScreenshotEntry> = {}) => describeShot(entry(filename, fields), NOW);
const names = (shots: { filename: string }[]) => shots.map(({ filename }) => filename);

describe("a shot's time", () => {
  test.each([
    ["2024-05-01_13.45.12.png", new Date(2024, 4, 1, 13, 45, 12).getTime()],
    ["2024-05-01_13.45.12_2.png", new Date(2024, 4, 1, 13, 45, 12).getTime()],
    ["2024-13-45_99.00.00.png", undefined],
    ["2023-02-29_10.00.00.png", undefined],
    ["2024-05-01_13.45.12.tar.png", undefined],
    ["photo.png", undefined],
  ])("%s", (filename, expected) => expect(timeInName(filename)).toBe(expected));

  test("a name that is no real date falls back to the file time and the plain title", () => {
    const odd = shot("2024-13-45_99.00.00.png");
    expect(odd).toMatchObject({ captured: NOW - 1000, timestampName: false, title: "2024-13-45_99.00.00" });
    expect(shot("photo.png")).toMatchObject({ captured: NOW - 1000, title: "photo" });
    expect(shot("2024-05-01_13.45.12_2.png").timestampName).toBe(true);
  });

  test.each([
    [new Date(2026, 5, 10, 0, 0, 1), "Today"],
    [new Date(2026, 5, 9, 23, 59, 59), "Yesterday"],
    [new Date(2026, 5, 4, 12), new Intl.DateTimeFormat(undefined, { weekday: "long" }).format(new Date(2026, 5, 4))],
    [new Date(2026, 5, 3, 12), new Intl.DateTimeFormat(undefined, { dateStyle: "long" }).format(new Date(2026, 5, 3))],
  ])("%s is called %s", (date, label) => expect(dayLabel(date.getTime(), NOW)).toBe(label));
});

describe("arranging the gallery", () => {
  const old = new Date(2026, 0, 2, 9).getTime();
  const ten = shot("shot 10.png", { instanceId: "b", instanceName: "Beta" });
  const nine = shot("shot 9.png", { modified: old });
  const dated = shot("2026-06-10_08.00.00.png", { instanceId: "b", instanceName: "Beta", modified: old });
  const shots = [ten, nine, dated];
  const listed = (...args: Parameters<typeof arrangeShots> extends [unknown, ...infer Rest] ? Rest : never) =>
    names(arrangeShots(shots, ...args).flatMap((group) => group.shots));

  test("searching needs every word, and finds days by their name", () => {
    expect(listed("today", "name", "none")).toEqual(names([dated, ten]));
    expect(listed(" BETA  today shot ", "name", "none")).toEqual(["shot 10.png"]);
    expect(arrangeShots(shots, "today gamma", "name", "none")).toEqual([]);
  });

  test.each([
    ["name", ["2026-06-10_08.00.00.png", "shot 9.png", "shot 10.png"]],
    ["name-desc", ["shot 10.png", "shot 9.png", "2026-06-10_08.00.00.png"]],
    ["oldest", ["shot 9.png", "2026-06-10_08.00.00.png", "shot 10.png"]],
    ["newest", ["shot 10.png", "2026-06-10_08.00.00.png", "shot 9.png"]],
  ] as const)("sorting by %s", (sort, order) => {
    expect(listed("", sort, "none")).toEqual(order);
  });

  test("groups by instance follow their names, groups by date their time", () => {
    const byInstance = arrangeShots(shots, "", "newest", "instance");
    expect(byInstance.map(({ label }) => label)).toEqual(["Alpha", "Beta"]);
    expect(names(byInstance[1]?.shots ?? [])).toEqual(["shot 10.png", "2026-06-10_08.00.00.png"]);

    const byDate = (sort: "newest" | "oldest") => arrangeShots(shots, "", sort, "date").map(({ label }) => label);
    expect(byDate("newest")).toEqual(["Today", nine.day]);
    expect(byDate("oldest")).toEqual([nine.day, "Today"]);
  });
});

test("the filmstrip keeps the open shot in the middle until an end", () => {
  const order = Array.from({ length: 8 }, (_, index) => shot(`${index}.png`));
  const strip = (position: number) => names(filmstrip(order, position)).join(" ");
  expect(strip(0)).toBe("0.png 1.png 2.png 3.png 4.png");
  expect(strip(4)).toBe("2.png 3.png 4.png 5.png 6.png");
  expect(strip(7)).toBe("3.png 4.png 5.png 6.png 7.png");
  expect(names(filmstrip(order.slice(0, 2), 1))).toEqual(["0.png", "1.png"]);

  const id = (position: number) => order[position]?.id ?? "";
  expect(neighbourAfterDeletion(order, id(3))).toBe(order[4]);
  expect(neighbourAfterDeletion(order, id(7))).toBe(order[6]);
  expect(neighbourAfterDeletion(order.slice(0, 1), id(0))).toBeUndefined();
});

test("a refresh keeps the shots whose files are unchanged, and on another day describes them all anew", () => {
  const entries = [entry("a.png"), entry("b.png", { size: 20 }), entry("c.png")];
  const first = describeShots(entries, NOW);
  expect(
    describeShots(
      entries.map((listed) => ({ ...listed })),
      NOW + 1000,
      first,
    ),
  ).toBe(first);

  const [a, b, c] = first.shots;
  const changed = describeShots([entries[0]!, { ...entries[1]!, size: 21 }], NOW, first);
  expect(changed.shots[0]).toBe(a);
  expect(changed.shots[1]).not.toBe(b);
  expect(changed.shots[1]?.size).toBe(21);
  expect(describeShots([entries[2]!, entries[0]!], NOW, first).shots).toEqual([c, a]);
  expect(describeShots([entries[0]!, { ...entries[1]!, instanceName: "Renamed" }], NOW, first).shots[1]).toMatchObject({
    instanceName: "Renamed",
    searchText: expect.stringContaining("renamed"),
  });

  const tomorrow = describeShots(entries, NOW + 24 * 3600 * 1000, first);
  expect(tomorrow.shots[0]).not.toBe(a);
  expect(tomorrow.shots[0]?.dayLabel).toBe("Yesterday");
});

test.each([
  // count, columns, row height, viewport top and height → the tiles built
  [2000, 4, 200, 0, 600, [0, 20]],
  [2000, 4, 200, 10_000, 600, [192, 220]],
  [2000, 4, 200, 99_000, 600, [1972, 2000]],
  [10, 4, 200, -2000, 600, [0, 0]],
  [10, 4, 200, -500, 600, [0, 10]],
  [10, 4, 200, -900, 600, [0, 4]],
  [10, 4, 200, 5000, 600, [0, 0]],
  [0, 4, 200, 0, 600, [0, 0]],
])("%i tiles in %i columns of %ipx rows, seen from %ipx for %ipx", (count, columns, row, top, height, built) => {
  expect(tilesInView(count, columns, row, top, height)).toEqual(built);
});
