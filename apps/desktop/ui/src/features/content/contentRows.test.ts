import { describe, expect, test } from "vitest";
import { makeContentFile as file } from "../../testing/launcher";
import { cleanupCandidates, dependentsOf, filterAndSort, rowsOf, sizeText, tableStretches } from "./contentRows";

// Two mods share a library; the library needs an API that one other mod also needs.
const library = file("lib.jar", { dependency: true, required_by: ["a.jar", "b.jar.disabled"] });
const api = file("api.jar", { dependency: true, required_by: ["lib.jar"] });
const sharedApi = file("shared.jar", { dependency: true, required_by: ["lib.jar", "c.jar"] });
const files = [file("a.jar"), file("b.jar.disabled"), file("c.jar"), library, api, sharedApi];

describe("removing", () => {
  test("a library lists both mods that need it, whatever their state", () => {
    expect(dependentsOf(files, "lib.jar")).toEqual(["a.jar", "b.jar.disabled"]);
    expect(dependentsOf(files, "api.jar")).toEqual(["lib.jar", "a.jar", "b.jar.disabled"]);
  });

  test("offers only managed dependencies that nothing remaining needs", () => {
    expect(cleanupCandidates(files, ["a.jar"])).toEqual([]);
    expect(cleanupCandidates(files, ["a.jar", "b.jar.disabled"])).toEqual(["lib.jar", "api.jar"]);
    expect(cleanupCandidates(files, ["lib.jar", "a.jar", "b.jar.disabled"])).toEqual(["api.jar"]);
  });
});

test("a disabled and an enabled copy of one file are two rows with their own names", () => {
  const rows = rowsOf([file("x.jar"), file("x.jar.disabled"), file("y.jar.disabled")], []);
  expect(rows.map(({ key }) => key)).toEqual(["x.jar", "x.jar.disabled", "y.jar"]);
});

test("rows sort by name numerically and filter by their details", () => {
  const rows = rowsOf(
    [file("mod10.jar"), file("mod9.jar"), file("Other.jar")],
    [{ filename: "Other.jar", name: "Zeta", version: "2.0", file_key: null }],
  );
  expect(filterAndSort(rows, "", "name", null).map(({ key }) => key)).toEqual(["mod9.jar", "mod10.jar", "Other.jar"]);
  expect(filterAndSort(rows, " ZETA 2 ", "name", null).map(({ key }) => key)).toEqual(["Other.jar"]);
});

test.each([
  [{ size: 10, is_directory: true }, "Folder"],
  [{ size: 1025, is_directory: false }, "2 KiB"],
  [{ size: 1024 * 1024 * 1.25, is_directory: false }, "1.3 MiB"],
])("the size %o reads %s", (fields, text) => {
  expect(sizeText(fields)).toBe(text);
});

test.for([
  { name: "the rows in view alone", kept: -1, stretches: [{ gap: 10 }, { rows: [10, 20] }, { gap: 80 }] },
  { name: "a kept row inside the view", kept: 15, stretches: [{ gap: 10 }, { rows: [10, 20] }, { gap: 80 }] },
  {
    name: "a kept row above the view",
    kept: 3,
    stretches: [{ gap: 3 }, { rows: [3, 4] }, { gap: 6 }, { rows: [10, 20] }, { gap: 80 }],
  },
  {
    name: "a kept row just below the view",
    kept: 20,
    stretches: [{ gap: 10 }, { rows: [10, 20] }, { rows: [20, 21] }, { gap: 79 }],
  },
  { name: "a kept row last", kept: 99, stretches: [{ gap: 10 }, { rows: [10, 20] }, { gap: 79 }, { rows: [99, 100] }] },
  { name: "a kept row no longer listed", kept: 100, stretches: [{ gap: 10 }, { rows: [10, 20] }, { gap: 80 }] },
])("a table of 100 rows, 10 to 20 in view, builds $name", ({ kept, stretches }) => {
  expect(tableStretches(100, 10, 20, kept)).toEqual(stretches);
});
