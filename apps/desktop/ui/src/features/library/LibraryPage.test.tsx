import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { fill, openApp, press } from "../../testing/app";
import { makeInstance } from "../../testing/launcher";

const instances = () => [
  { ...makeInstance("one"), name: "Modded Craft 12" },
  { ...makeInstance("two"), name: "Skyblock", game_version: "1.20.1" },
  { ...makeInstance("three"), name: "Creative" },
];

/** The group headings and tile names of one layer of the library. */
function outline(layer: Element | null): string[] {
  const headings = [...(layer?.querySelectorAll(".group-title") ?? [])];
  return headings.map((heading) => {
    const section = heading.closest(".overview-group");
    const names = [...(section?.querySelectorAll(".instance-tile strong") ?? [])].map((name) => name.textContent);
    return `${heading.textContent}: ${names.join(", ")}`;
  });
}

test("a search hides the groups without matches while the full layout keeps its height", async () => {
  localStorage.setItem("velmor-instance-groups", JSON.stringify([{ id: "mine", name: "Mine", instances: ["two"] }]));
  await openApp("/", { instances });
  const results = () => document.querySelector(".library-results > :last-child");
  expect(outline(results())).toEqual(["Mine: Skyblock", "Ungrouped: Modded Craft 12, Creative"]);

  await press("Search instances");
  await fill("Search instances", "mc12");
  expect(location.hash).toBe("#/?q=mc12");
  expect(outline(results())).toEqual(["Ungrouped: Modded Craft 12"]);
  const sizer = document.querySelector(".library-sizer");
  expect(sizer?.hasAttribute("inert")).toBe(true);
  expect(sizer?.querySelectorAll(".instance-tile")).toHaveLength(3);

  await fill("Search instances", "1.19");
  await press("Clear search");
  expect(location.hash).toBe("#/");
  expect(screen.queryByText("No matching instances")).toBeNull();
});

test.each([
  ["only the stored Ungrouped", { id: "ungrouped", name: "Ungrouped", instances: [] }, []],
  ["a group of the player's own", { id: "mine", name: "Mine", instances: [] }, ["Mine: ", "Ungrouped: "]],
])("an empty library with %s shows the sections %j", async (_, group, sections) => {
  localStorage.setItem("velmor-instance-groups", JSON.stringify([group]));
  await openApp("/", { instances: () => [] });
  expect(outline(document.querySelector(".library-results"))).toEqual(sections);
  expect(screen.queryByText("No instances yet") !== null).toBe(sections.length === 0);
});
