/** What needs the player's attention, drawn from the jobs and the friends snapshot. */
import type { Player } from "../../bridge";
import type { Job } from "../../stores";

export type Notice =
  | { kind: "failed" | "manual"; key: string; text: string; job: Job }
  | { kind: "friend"; key: string; text: string; player: Player };

const INSTALL_KINDS = ["install", "pack", "update"];

export function noticesOf(jobs: readonly Job[], incoming: readonly Player[], account: string | undefined): Notice[] {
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
