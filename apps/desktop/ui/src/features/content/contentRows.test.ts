import { describe, expect, test } from "vitest";
import type { ContentFile } from "../../bridge";
import { cleanupCandidates, dependentsOf, filterAndSort, rowsOf, sizeText } from "./contentRows";

function file(filename: string, fields: Partial<ContentFile> = {}): ContentFile {
  return {
    filename,
    enabled: !filename.endsWith(".disabled"),
    size: 1,
    is_directory: false,
    bundled: false,
    dependency: false,
    kept: false,
    required_by: [],
    project_id: null,
    sha512: null,
    storage: null,
    ...fields,
  };
}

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
    [{ filename: "Other.jar", name: "Zeta", version: "2.0", icon_key: null, file_key: null }],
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
