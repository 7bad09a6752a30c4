import { fireEvent, screen, within } from "@testing-library/react";
import { beforeEach, expect, test } from "vitest";
import { fill, openApp, press, pressKey, settle } from "../../../testing/app";
import { pointerPress, stubLayoutParts } from "../../../testing/controls";
import { makeInstance } from "../../../testing/launcher";

beforeEach(stubLayoutParts);

const instances = () => ["a", "b"].map(makeInstance);
/** The groups are the regions inside the library's instances. */
const groupNames = () =>
  within(screen.getByRole("region", { name: "Instances" }))
    .queryAllByRole("region")
    .map((region) => region.getAttribute("aria-label"));
const storedGroups = () => JSON.parse(localStorage.getItem("velmor-instance-groups") ?? "[]");

async function newGroup(name: string) {
  await press("New group");
  fireEvent.change(screen.getByRole("textbox", { name: "Group name" }), { target: { value: name } });
  fireEvent.submit(screen.getByRole("textbox", { name: "Group name" }).closest("form")!);
  await settle();
}

test("a new group is named inline, refuses taken names, and takes an instance from its menu", async () => {
  await openApp("/", { instances });
  await newGroup("  ");
  expect(screen.getByRole("alert").textContent).toBe("Enter a group name.");
  await newGroup("UNGROUPED");
  expect(screen.getByRole("alert").textContent).toBe("This name is already in use.");
  fireEvent.change(screen.getByRole("textbox", { name: "Group name" }), { target: { value: "Modded" } });
  expect(screen.queryByRole("alert")).toBeNull();
  fireEvent.submit(screen.getByRole("textbox", { name: "Group name" }).closest("form")!);
  await settle();
  expect(groupNames()).toEqual(["Modded", "Ungrouped"]);
  expect(document.activeElement?.getAttribute("aria-label")).toBe("New group");

  const instancesSection = within(screen.getByRole("region", { name: "Instances" }));
  fireEvent.click(instancesSection.getByRole("button", { name: "More actions for Instance b" }));
  await settle();
  await pointerPress(screen.getByRole("menuitem", { name: "Move to group" }));
  await pointerPress(screen.getByRole("menuitemradio", { name: "Modded" }));
  expect(storedGroups()[0]).toMatchObject({ name: "Modded", instances: ["b"] });

  await newGroup("modded");
  expect(screen.getByRole("alert").textContent).toBe("This name is already in use.");
  await pressKey("Escape");
  expect(screen.queryByRole("textbox", { name: "Group name" })).toBeNull();
});

test("a group is renamed by case alone and deleted, its instances falling back to Ungrouped", async () => {
  localStorage.setItem("velmor-instance-groups", JSON.stringify([{ id: "g1", name: "Mods", instances: ["a"] }]));
  await openApp("/", { instances });
  await press("Actions for group Mods");
  await pointerPress(screen.getByRole("menuitem", { name: "Rename group…" }));
  await settle();
  const dialog = within(screen.getByRole("dialog", { name: "Rename group" }));
  await fill("Group name", "Mods ");
  expect(dialog.getByRole("button", { name: "Save changes" })).toHaveProperty("disabled", true);
  await fill("Group name", "ungrouped");
  expect(dialog.getByText("A group with this name already exists.")).toBeTruthy();
  await fill("Group name", "mods");
  await press("Save changes");
  expect(storedGroups()).toMatchObject([{ id: "g1", name: "mods" }]);

  await press("Actions for group mods");
  await pointerPress(screen.getByRole("menuitem", { name: "Delete group…" }));
  await settle();
  expect(screen.getByRole("alertdialog", { name: "Delete “mods”?" }).textContent).toContain(
    "Its instances will move to Ungrouped.",
  );
  await press("Delete group");
  expect(storedGroups().filter(({ id }: { id: string }) => id === "g1")).toEqual([]);
  expect(groupNames()).toEqual(["Ungrouped"]);
});
