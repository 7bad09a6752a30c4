import { afterEach, expect, test, vi } from "vitest";
import { createInstanceGroupsStore, type InstanceGroupsState } from "./instanceGroups";

const OLD = { id: "old", name: "Old", instances: ["a", "b"] };

afterEach(() => void vi.restoreAllMocks());

function open(stored: string): () => InstanceGroupsState {
  localStorage.setItem("velmor-instance-groups", stored);
  return createInstanceGroupsStore().get;
}

const outline = ({ groups }: InstanceGroupsState) => groups.map(({ name, instances }) => `${name}:${instances.join()}`);

test.each([
  ["{", []],
  ["{}", []],
  [JSON.stringify([null, { id: "x", name: "X" }, { ...OLD, instances: [1] }, OLD]), ["Old:a,b"]],
])("stored text %s loads as %j", (stored, groups) => {
  expect(outline(open(stored)())).toEqual(groups);
});

test.each<[string, (groups: InstanceGroupsState) => boolean, string[]]>([
  ["move in", ({ move }) => move("c", "old"), ["Old:a,b,c", "Ungrouped:"]],
  ["move within", ({ move }) => move("b", "old", { members: ["a", "b"], index: 0 }), ["Old:b,a", "Ungrouped:"]],
  ["move out", ({ move }) => move("a", undefined, { members: ["x", "y"], index: 1 }), ["Old:b", "Ungrouped:x,a,y"]],
  ["move to no group", ({ move }) => move("a", "gone"), ["Old:a,b"]],
  ["reorder", ({ reorderGroup }) => reorderGroup("ungrouped", 0), ["Ungrouped:", "Old:a,b"]],
  ["reorder in place", ({ reorderGroup }) => reorderGroup("old", 0), ["Old:a,b"]],
  ["create", ({ finishEdit }) => finishEdit({ kind: "create", instanceId: "a" }, " New "), ["New:a", "Old:b"]],
  ["delete", ({ finishEdit }) => finishEdit({ kind: "delete", group: OLD }), []],
])("%s survives a restart", (_name, operate, groups) => {
  operate(open(JSON.stringify([OLD]))());
  expect(outline(createInstanceGroupsStore().get())).toEqual(groups);
});

test("a refused write changes nothing", () => {
  const state = open(JSON.stringify([OLD]));
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new Error("Quota exceeded");
  });
  expect(state().forget("a")).toBe(false);
  expect(state().groups).toEqual([OLD]);
});
