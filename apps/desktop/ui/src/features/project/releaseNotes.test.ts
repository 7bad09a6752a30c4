import { expect, test } from "vitest";
import type { Version } from "../../bridge";
import { groupReleases } from "./releaseNotes";

const versions = ["a", "b", "c", "d", "e"].map((id) => ({ id, name: id }) as Version);

test("neighbours whose notes differ only in line endings share a card, and a failure stands alone", () => {
  const groups = groupReleases(versions, {
    a: { text: "Fixes\r\n" },
    b: { text: "Fixes" },
    c: { text: "\nFixes\n\n" },
    d: { error: "offline" },
    e: { text: "Fixes" },
  });
  expect(groups.map((group) => group.versions.map(({ id }) => id))).toEqual([["a", "b", "c"], ["d"], ["e"]]);
});
