import { fireEvent, screen, within } from "@testing-library/react";
import { expect, test } from "vitest";
import { openApp, press, settle } from "../../testing/app";
import type { SocialSnapshot } from "../../bridge";
import { passTime } from "../../testing/scriptedProgram";

const snapshot: SocialSnapshot = {
  privacy: { visible: true, requests: true },
  availability: "online",
  online: 2,
  friends: [
    {
      id: "f",
      name: "Fern",
      online: true,
      busy: false,
      playing: { modpack: { name: "Isles", icon_url: null } },
      playing_seconds: 59,
    },
  ],
  incoming: [],
  outgoing: [],
  blocked: [],
};

const friends = () => within(screen.getByRole("region", { name: "Friends" }));

test("a lookup waits for the last key, asks in lower case, and a name too long is only hinted at", async () => {
  const program = await openApp("/", {
    social_snapshot: () => snapshot,
    lookup_player: ({ username }) => ({ id: "x", name: username }),
  });
  await press("Add friend");
  const field = friends().getByRole("textbox", { name: "Minecraft username" });

  fireEvent.change(field, { target: { value: "Cobalt" } });
  await passTime(200);
  fireEvent.change(field, { target: { value: "Cobalt_Wren" } });
  await passTime(300);
  expect(program.calls("lookup_player")).toEqual([]);
  expect(friends().getByText("Searching…")).not.toBeNull();
  await settle(() => passTime(50));
  expect(program.calls("lookup_player")).toEqual([{ username: "cobalt_wren" }]);
  expect(friends().getByRole("button", { name: "Send friend request to cobalt_wren" })).not.toBeNull();

  fireEvent.change(field, { target: { value: "Cobalt_Wren_12345" } });
  await settle(() => passTime(1000));
  expect(friends().getByText("Use up to 16 letters, numbers or underscores.")).not.toBeNull();
  expect(program.calls("lookup_player")).toHaveLength(1);
});

test("a friend's time playing goes on between snapshots, turning over with the minute", async () => {
  await openApp("/", { social_snapshot: () => snapshot });
  const time = () => friends().getByRole("listitem", { name: "Fern, Playing Isles" }).textContent;
  expect(time()).toContain("<1m");
  await settle(() => passTime(1000));
  expect(time()).toContain("1m");
  expect(time()).not.toContain("<1m");
});

test("the menu key opens a friend's actions in the middle of the row, where the context-menu event that follows leaves them", async () => {
  await openApp("/", { social_snapshot: () => snapshot });
  const row = friends().getByRole("listitem", { name: "Fern, Playing Isles" });
  row.getBoundingClientRect = () => DOMRect.fromRect({ x: 100, y: 40, width: 200, height: 50 });
  await settle(() => {
    fireEvent.keyDown(row, { key: "ContextMenu" });
    fireEvent.contextMenu(row, { clientX: 0, clientY: 0 });
  });
  const menu = screen.getByRole("menu", { name: "Actions for Fern" });
  expect(
    within(menu)
      .getAllByRole("menuitem")
      .map(({ textContent }) => textContent),
  ).toEqual(["Remove friend", "Block"]);
  // Placed at the row's middle, x 200, and not at the event's corner.
  expect(menu.parentElement?.style.transform).toMatch(/^translate\(200px, /);
});
