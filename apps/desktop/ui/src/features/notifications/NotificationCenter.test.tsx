import { screen } from "@testing-library/react";
import { expect, test } from "vitest";
import { openApp, settle } from "../../testing/app";
import type { SocialSnapshot } from "../../bridge";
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
