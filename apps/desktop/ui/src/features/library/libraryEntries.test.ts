import { expect, test } from "vitest";
import type { InstanceGroup } from "../../stores";
import { initialProgress, type PackInstall } from "../../stores/packInstall";
import { makeInstance } from "../../testing/launcher";
import { libraryEntries, librarySections, placementOf, type LibrarySection } from "./libraryEntries";

const instances = ["a", "b", "c"].map(makeInstance);
const group = (id: string, ...members: string[]): InstanceGroup => ({ id, name: id, instances: members });

test.each<[InstanceGroup[], string[]]>([
  [[], ["ungrouped: abc"]],
  [[group("ungrouped", "c", "gone")], ["ungrouped: cab"]],
  [[group("mine", "c", "b", "a")], ["mine: cba", "ungrouped: "]],
  [
    [group("first", "a"), group("second", "a")],
    ["first: ", "second: a", "ungrouped: bc"],
  ],
])("the groups %j give %j", (groups, expected) => {
  const sections = librarySections(libraryEntries(instances, []), groups);
  expect(sections.map(({ group, items }) => `${group.id}: ${items.map(({ id }) => id).join("")}`)).toEqual(expected);
});

test("an unfinished install comes first and stands in for its instance", () => {
  const install = (id: string, state: PackInstall["state"]): PackInstall => ({
    id,
    state,
    title: id,
    source: { local: id },
    error: "No space left",
    progress: initialProgress(),
  });
  const entries = libraryEntries(instances, [install("a", "done"), install("b", "failed")]);
  expect(entries.map(({ id, description }) => `${id}: ${description}`)).toEqual([
    "b: Installation failed",
    "a: Vanilla 1.21.1",
    "c: Vanilla 1.21.1",
  ]);
});

test.each<[string, string, number, string, { members: string; index: number }]>([
  ["before the shown entry, unfiltered", "b", 0, "abc", { members: "ac", index: 0 }],
  ["past the last shown entry", "a", 5, "abc", { members: "bc", index: 2 }],
  ["before a match, past hidden entries", "a", 0, "c", { members: "bc", index: 1 }],
  ["into the group from elsewhere", "x", 1, "ac", { members: "abc", index: 2 }],
])("a move %s lands in the stored order", (_, moved, index, shownIds, expected) => {
  const entries = libraryEntries(instances, []);
  const sections = librarySections(entries, [group("mine", "a", "b", "c")]);
  const shown: LibrarySection[] = sections.map(({ group, items }) => ({
    group,
    items: items.filter(({ id }) => shownIds.includes(id)),
  }));
  const placement = placementOf(moved, "mine", index, sections, shown);
  expect({ members: placement.members.join(""), index: placement.index }).toEqual(expected);
});
