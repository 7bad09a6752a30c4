import { expect, test } from "vitest";
import { fuzzyFilter } from "./fuzzyFilter";

const items = [
  { name: "Modded Craft 12", details: "Forge 1.20.1" },
  { name: "Modded Craft 13", details: "Fabric 1.21.1" },
  { name: "Café Survival", details: "Vanilla 1.21.4" },
];

test.each([
  ["  ", [0, 1, 2]],
  ["1.21", [1, 2]],
  ["mc12", [0]],
  ["cafe survivl", [2]],
  ["modded fabric", [1]],
  ["1.19", []],
])("searching for %j", (query, expected) => {
  const found = fuzzyFilter(items, query, ({ details }) => details);
  expect(found.map((item) => items.indexOf(item)).sort()).toEqual(expected);
});
