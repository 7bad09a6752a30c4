import { expect, test } from "vitest";
import type { Job } from "../../stores";
import { noticesOf, updateQueue } from "./notices";

const job = (fields: Partial<Job>): Job =>
  ({ key: "k", kind: "install", title: "Lamp", state: "working", message: "", ...fields }) as Job;

test("failed installs and installs waiting for files are listed, other jobs are not", () => {
  const notices = noticesOf(
    [
      job({ key: "a", state: "failed" }),
      job({ key: "b", kind: "launch", state: "failed" }),
      job({ key: "c", state: "paused", missingFiles: 2, content: {} as never }),
      job({ key: "d", state: "paused", missingFiles: 1, kind: "pack" }),
      job({ key: "e", state: "working", missingFiles: 1, kind: "pack" }),
    ],
    [{ id: "p1", name: "Robin" }],
    "me",
  );
  expect(notices.map(({ key, text }) => [key, text])).toEqual([
    ["failed:a", "Lamp installation failed"],
    ["manual:c", "Lamp needs 2 manual downloads"],
    ["manual:e", "Lamp needs 1 manual download"],
    ["friend:me:p1", "Robin sent a friend request"],
  ]);
  expect(noticesOf([], [{ id: "p1", name: "Robin" }], undefined)).toEqual([]);
});

test("new notices queue up behind the one shown, and vanished ones leave the queue", () => {
  expect(updateQueue(["a", "b"], new Set(["a", "b"]), ["b", "c", "d"])).toEqual(["b", "c", "d"]);
  expect(updateQueue([], new Set(["a"]), ["a"])).toEqual([]);
});
