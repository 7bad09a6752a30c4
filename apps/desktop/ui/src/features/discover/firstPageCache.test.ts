import { afterEach, expect, test } from "vitest";
import { HOUR } from "../../lib/time";
import { cleanSearch, type Hit } from "../../stores/catalogue";
import { readFirstPage, storeFirstPage } from "./firstPageCache";

const hit = {
  provider: "modrinth",
  project_id: "abc",
  slug: "abc",
  title: "Lamp",
  author: "me",
  description: "",
  downloads: 1,
  follows: 0,
  icon_url: null,
  categories: [],
  display_categories: [],
  date_modified: "",
  date_created: "",
  client_side: "required",
  server_side: "optional",
} as Hit;
const page = { hits: [hit], total_hits: 1, offset: 0, providerErrors: {} };
const NOW = 1_000 * HOUR;

afterEach(() => localStorage.clear());

test.each([
  ["an hour old", cleanSearch({ type: "mod" }), cleanSearch({ type: "mod" }), NOW + HOUR, true],
  ["25 hours old", cleanSearch({ type: "mod" }), cleanSearch({ type: "mod" }), NOW + 25 * HOUR, false],
  ["from the future", cleanSearch({ type: "mod" }), cleanSearch({ type: "mod" }), NOW - HOUR, false],
  ["for another search", cleanSearch({ type: "mod", q: "a" }), cleanSearch({ type: "mod", q: "b" }), NOW, false],
  ["for a later page", cleanSearch({ type: "mod", page: 2 }), cleanSearch({ type: "mod", page: 2 }), NOW, false],
])("a first page stored %s is used: %s", (_, stored, read, now, used) => {
  storeFirstPage(stored, page, NOW);
  expect(readFirstPage(read, now)).toEqual(used ? page : undefined);
});

test("a malformed or oversized entry is ignored and the default search keeps its own slot", () => {
  const search = cleanSearch({ type: "mod" });
  storeFirstPage(search, page, NOW);
  storeFirstPage(cleanSearch({ type: "mod", q: "x" }), page, NOW);
  expect(readFirstPage(search, NOW)).toEqual(page);

  const stored = JSON.parse(localStorage.getItem("velmor-discover-v1:mod:default")!);
  localStorage.setItem(
    "velmor-discover-v1:mod:default",
    JSON.stringify({ ...stored, hits: [{ ...hit, downloads: "1" }] }),
  );
  expect(readFirstPage(search, NOW)).toBeUndefined();

  localStorage.clear();
  storeFirstPage(search, { ...page, hits: Array(20).fill({ ...hit, description: "x".repeat(10_000) }) }, NOW);
  expect(readFirstPage(search, NOW)).toBeUndefined();
});
