import { expect, test } from "vitest";
import type { PublicFileStats, Version } from "../../bridge";
import { downloadCounts } from "./downloadCounts";

// Sixty files, newest first, one a day.
const files: PublicFileStats[] = Array.from({ length: 60 }, (_, index) => ({
  id: 1000 - index,
  projectId: 1,
  totalDownloads: index * 10,
  dateCreated: new Date(Date.UTC(2026, 0, 60 - index)).toISOString(),
}));
const versions = files.map(
  ({ id, dateCreated }) => ({ id: `cf:${id}`, date_published: dateCreated, downloads: null }) as unknown as Version,
);

test("the second table page of sixty files reads list pages 0 and 1 and stops", async () => {
  const read: number[] = [];
  const counts = await downloadCounts(versions.slice(25, 50), 25, async (page) => {
    read.push(page);
    return files.slice(page * 50, page * 50 + 50);
  });
  expect(read).toEqual([0]);
  expect(counts.size).toBe(25);
  expect(counts.get("cf:975")).toBe(250);

  const more: number[] = [];
  const rest = await downloadCounts(versions.slice(50), 50, async (page) => {
    more.push(page);
    return files.slice(page * 50, page * 50 + 50);
  });
  expect(more).toEqual([1]);
  expect(rest.get("cf:941")).toBe(590);
});

test("a failed list page leaves the counts that arrived", async () => {
  const counts = await downloadCounts(versions.slice(40, 60), 40, async (page) => {
    if (page > 0) throw new Error("offline");
    return files.slice(0, 50);
  });
  expect([...counts.keys()]).toHaveLength(10);
});
