/** What needs the player's attention, drawn from the jobs, the removals that the start held back and the friends snapshot. */
import type { Player } from "../../bridge";
import type { HeldBackRemoval } from "../../bridge/types/content";
import type { ContentKind } from "../../bridge/types/instances";
import type { Job } from "../../stores";

export type Notice =
  | { kind: "failed" | "manual"; key: string; text: string; job: Job }
  | { kind: "held"; key: string; text: string; detail: string; removal: HeldBackRemoval }
  | { kind: "friend"; key: string; text: string; player: Player };

/** The instance's name by its id; the id itself for one that is not listed. */
type NameOf = (id: string) => string;

const FOLDERS: Record<ContentKind, string> = {
  mod: "mods",
  resourcepack: "resource packs",
  datapack: "data packs",
  shader: "shader packs",
};

export function heldBackNotice(removal: HeldBackRemoval, nameOf: NameOf): Notice {
  const { filenames, taken = [] } = removal;
  const [first = ""] = filenames;
  const single = filenames.length === 1;
  const folder = `the ${FOLDERS[removal.kind]} folder of ${nameOf(removal.id)}`;
  const key = `held:${removal.batch}`;
  if (taken.length === 0) {
    // Kept by a finished removal: nothing stands in the way of an undo.
    const text = single ? `${first} was kept after its removal` : `${filenames.length} removed files were kept`;
    const detail = `${single ? "It can’t" : "They can’t"} be downloaded again. Undo to put ${single ? "it" : "them"} back in ${folder}, or move ${single ? "it" : "them"} to the Trash.`;
    return { kind: "held", key, text, detail: single ? detail : `${filenames.join(", ")}. ${detail}`, removal };
  }
  const text = single ? `${first} wasn’t restored` : `${filenames.length} files weren’t restored`;
  const inTheWay =
    taken.length === 1
      ? `Another file named ${taken[0]} is in ${folder}.`
      : `Other files of those names are in ${folder}: ${taken.join(", ")}.`;
  const them = taken.length === 1 ? "it" : "them";
  const choice = removal.finishable ? `Remove ${them} and undo, or keep the removal.` : `Remove ${them}, then undo.`;
  return { kind: "held", key, text, detail: `${inTheWay} ${choice}`, removal };
}

const INSTALL_KINDS = ["install", "pack", "update"];

export function noticesOf(
  jobs: readonly Job[],
  incoming: readonly Player[],
  account: string | undefined,
  held: readonly HeldBackRemoval[] = [],
  nameOf: NameOf = (id) => id,
): Notice[] {
  const notices: Notice[] = [];
  for (const job of jobs) {
    if (!INSTALL_KINDS.includes(job.kind)) continue;
    if (job.state === "failed") {
      notices.push({ kind: "failed", key: `failed:${job.key}`, text: `${job.title} installation failed`, job });
      continue;
    }
    const missing = job.missingFiles ?? 0;
    const waiting = job.state === "working" || (job.state === "paused" && job.content !== undefined);
    if (missing > 0 && waiting) {
      const text = `${job.title} needs ${missing} manual download${missing === 1 ? "" : "s"}`;
      notices.push({ kind: "manual", key: `manual:${job.key}`, text, job });
    }
  }
  for (const removal of held) notices.push(heldBackNotice(removal, nameOf));
  if (account) {
    for (const player of incoming) {
      notices.push({
        kind: "friend",
        key: `friend:${account}:${player.id}`,
        text: `${player.name} sent a friend request`,
        player,
      });
    }
  }
  return notices;
}

/** Keys that are new since the last look join the end; keys that are gone leave. */
export function updateQueue(queue: readonly string[], seen: ReadonlySet<string>, current: readonly string[]): string[] {
  const present = new Set(current);
  return [
    ...queue.filter((key) => present.has(key)),
    ...current.filter((key) => !seen.has(key) && !queue.includes(key)),
  ];
}
