import { fireEvent, screen, within } from "@testing-library/react";
import { expect, test } from "vitest";
import { openApp, press, settle } from "../../testing/app";
import type { HeldBackRemoval, SocialSnapshot } from "../../bridge";
import { passTime } from "../../testing/scriptedProgram";

const snapshot = (...names: string[]): SocialSnapshot => ({
  privacy: { visible: true, requests: true },
  availability: "online",
  online: 2,
  friends: [],
  incoming: names.map((name) => ({ id: name, name })),
  outgoing: [],
  blocked: [],
});

const trigger = () => screen.getByRole("button", { name: /^Notification center/ });
const previewed = () =>
  trigger().hasAttribute("data-expanded") ? (trigger().querySelector(".sr-only")?.textContent ?? "") : null;

/** The texts previewed, in turn, over the next `seconds`. */
async function previews(seconds: number): Promise<string[]> {
  const seen: string[] = [];
  for (let second = 0; second < seconds; second++) {
    const text = previewed();
    if (text && text !== seen.at(-1)) seen.push(text);
    await settle(() => passTime(1_000));
  }
  return seen;
}

test("each new notice is previewed once, in turn, and afterwards the trigger only marks them unread", async () => {
  let answer = snapshot("Pebble");
  await openApp("/", { social_snapshot: () => answer });
  expect(await previews(20)).toEqual(["Pebble sent a friend request"]);
  expect(trigger().hasAttribute("data-unread")).toBe(true);

  // The friends list is read again every 30 s.
  answer = snapshot("Pebble", "Moth", "Fern");
  expect(await previews(50)).toEqual(["Moth sent a friend request", "Fern sent a friend request"]);
  expect(trigger().getAttribute("aria-label")).toBe("Notification center, 3 pending");
  expect(trigger().hasAttribute("data-unread")).toBe(true);
});

test("a removal that the start held back names its file, is undone once nothing stands in the way, and then leaves", async () => {
  const held: HeldBackRemoval = {
    id: "one",
    kind: "mod",
    batch: "b1",
    filenames: ["addon.jar"],
    finishable: true,
    taken: ["addon.jar"],
  };
  let waiting = [held];
  let inTheWay = true;
  const program = await openApp("/", {
    held_back_removals: () => waiting,
    undo_content_removal: () => {
      if (inTheWay) throw "Something named /games/test/mods/addon.jar is in the way. Move or rename it, then try again";
      waiting = [];
      return ["addon.jar"];
    },
  });
  expect(await previews(6)).toEqual(["addon.jar wasn’t restored"]);

  await press(/^Notification center/);
  const row = () => within(screen.getByRole("list", { name: "Notifications" })).getByRole("listitem");
  expect(row().textContent).toContain(
    "Another file named addon.jar is in the mods folder of Instance one. Remove it and undo, or keep the removal.",
  );
  await settle(() => fireEvent.click(within(row()).getByRole("button", { name: "Undo" })));
  expect(screen.getByText("Couldn’t undo removal")).toBeTruthy();
  expect(
    screen.getByText("Something named /games/test/mods/addon.jar is in the way. Move or rename it, then try again"),
  ).toBeTruthy();
  expect(within(row()).getByRole("button", { name: "Keep removed" })).toBeTruthy();

  inTheWay = false;
  await settle(() => fireEvent.click(within(row()).getByRole("button", { name: "Undo" })));
  expect(program.calls("undo_content_removal")).toEqual(
    [held, held].map(({ id, kind, batch }) => ({ id, kind, batch })),
  );
  expect(screen.getByText("No notifications")).toBeTruthy();
  expect(screen.getByText("Restored addon.jar")).toBeTruthy();
});

test("removed files that a finish kept are told as kept, and go to the Trash from the row", async () => {
  const kept: HeldBackRemoval = {
    id: "one",
    kind: "mod",
    batch: "b2",
    filenames: ["own.jar"],
    finishable: false,
    taken: [],
  };
  let waiting = [kept];
  const program = await openApp("/", {
    held_back_removals: () => waiting,
    discard_held_removal: () => {
      waiting = [];
      return null;
    },
  });
  expect(await previews(6)).toEqual(["own.jar was kept after its removal"]);

  await press(/^Notification center/);
  const row = () => within(screen.getByRole("list", { name: "Notifications" })).getByRole("listitem");
  expect(row().textContent).toContain(
    "It can’t be downloaded again. Undo to put it back in the mods folder of Instance one, or move it to the Trash.",
  );
  expect(within(row()).queryByRole("button", { name: "Keep removed" })).toBeNull();
  await settle(() => fireEvent.click(within(row()).getByRole("button", { name: "Move to Trash" })));
  expect(program.calls("discard_held_removal")).toEqual([{ id: "one", kind: "mod", batch: "b2" }]);
  expect(screen.getByText("No notifications")).toBeTruthy();
  expect(screen.getByText("Moved own.jar to the Trash")).toBeTruthy();
});
