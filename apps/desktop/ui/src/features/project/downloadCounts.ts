/**
 * CurseForge's file list carries no download counts; its website's list does, fifty files a page, newest first. Only
 * the pages that hold the versions on screen are read.
 */
import { invokeCommand, type PublicFileStats, type Version } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { MINUTE } from "../../lib/time";

const LIST_PAGE = 50;
const pages = new ExpiringCache<PublicFileStats[]>(5 * MINUTE, 64);

type ReadPage = (page: number) => Promise<PublicFileStats[]>;

/** Counts by version id for `shown`, the versions from `firstIndex` on in the project's newest-first list. */
export async function downloadCounts(
  shown: readonly Version[],
  firstIndex: number,
  read: ReadPage,
): Promise<Map<string, number>> {
  const counts = new Map<string, number>();
  const needed = new Set(shown.map(({ id }) => id));
  const oldest = Date.parse(shown.at(-1)?.date_published ?? "");
  if (Number.isNaN(oldest)) return counts;
  let previousLast: number | undefined;
  for (let page = Math.floor(firstIndex / LIST_PAGE); counts.size < needed.size; page++) {
    const entries = await read(page).catch(() => undefined);
    if (!entries) break;
    for (const entry of entries) {
      const id = `cf:${entry.id}`;
      if (needed.has(id)) counts.set(id, entry.totalDownloads);
    }
    const last = entries.at(-1);
    if (entries.length < LIST_PAGE || !last || last.id === previousLast) break;
    if (Date.parse(last.dateCreated) < oldest) break;
    previousLast = last.id;
  }
  return counts;
}

export function websitePage(project: string): ReadPage {
  return (page) =>
    pages.get(`${project}:${page}`, () => invokeCommand("curseforge_version_downloads", { project, page }));
}
