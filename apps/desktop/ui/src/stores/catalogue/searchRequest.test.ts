import { expect, test } from "vitest";
import { cleanSearch, searchKey } from "./searchRequest";

test.each([
  [
    { type: "world", sort: 1, game: "1 21", page: 1.5 },
    { type: "modpack", sort: "downloads", game: "", page: 1 },
  ],
  [
    { sort: "follows", limit: 60 },
    { sort: "downloads", limit: 20 },
  ],
  [
    { sort: "follows", limit: 60, excludedProviders: ["curseforge"] },
    { sort: "follows", limit: 60 },
  ],
  [
    { provider: "curseforge", excludedProviders: ["curseforge"], page: 999 },
    { excludedProviders: [], page: 500 },
  ],
  [{ loaders: ["neoforge", "quilt", "fabric", "fabric"] }, { loaders: ["fabric", "neoforge"] }],
  [
    { type: "shader", loader: "forge", categories: ["b", "A", 1, "a", "b"] },
    { loaders: [], categories: ["a", "b"] },
  ],
])("%j is cleaned to %j", (search, cleaned) => {
  expect(cleanSearch(search)).toMatchObject(cleaned);
});

test("two ways to choose the same catalogues are one search", () => {
  const chosen = searchKey(cleanSearch({ providers: ["modrinth"] }));
  expect(searchKey(cleanSearch({ excludedProviders: ["curseforge"] }))).toBe(chosen);
  expect(searchKey(cleanSearch({}))).not.toBe(chosen);
});
