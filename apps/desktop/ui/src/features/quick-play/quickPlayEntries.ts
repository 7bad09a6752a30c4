/** The cards of Quick Play: the places played lately, newest first, then every instance; and how many are shown. */
import type { Instance, RecentPlay } from "../../bridge";
import { LOADER_NAMES } from "../../lib/loaderLabel";
import { readStoredText, writeStoredText } from "../../lib/localStore";
import { relativeTime } from "../../lib/relativeTime";

export interface QuickPlayEntry {
  id: string;
  instanceId: string;
  recentId?: string;
  recentServerId?: string;
  name: string;
  icon: string | null | undefined;
  address?: string;
  /** The world's folder name or the server's address, which a search of recent places matches. */
  target?: string;
  description: string;
  lastPlayed?: string;
  lastPlayedLabel?: string;
  badge?: "server" | "singleplayer";
}

/** What a card needs of its instance; the design preview's samples have no more. */
type QuickPlayInstance = Pick<Instance, "id" | "name" | "icon_url" | "loader" | "game_version">;

const VIEW_KEY = "velmor-quick-play-view";
export const LIMIT_KEY = "velmor-quick-play-entries";
const MOST_ENTRIES = 8;
const DEFAULT_LIMIT = 4;

function recentEntry(play: RecentPlay, instance: QuickPlayInstance, now: number): QuickPlayEntry {
  const server = play.kind === "multiplayer";
  return {
    id: `recent:${play.id}`,
    instanceId: instance.id,
    recentId: play.id,
    recentServerId: server ? play.id : undefined,
    name: play.name,
    icon: play.icon,
    address: server ? play.target : undefined,
    target: play.target,
    description: `${instance.name} (${LOADER_NAMES[instance.loader.kind]})`,
    lastPlayed: play.last_played,
    lastPlayedLabel: relativeTime(play.last_played, now) || undefined,
    badge: server ? "server" : "singleplayer",
  };
}

/** A place of a game version that its instance no longer has is left out: the game would not open it. */
export function recentEntries(plays: readonly RecentPlay[], instances: readonly QuickPlayInstance[], now: number) {
  const byId = new Map(instances.map((instance) => [instance.id, instance]));
  return plays.flatMap((play) => {
    const instance = byId.get(play.instance_id);
    return instance && instance.game_version === play.game_version ? [recentEntry(play, instance, now)] : [];
  });
}

export function quickPlayEntries(plays: readonly RecentPlay[], instances: readonly QuickPlayInstance[], now: number) {
  const own = instances.map((instance): QuickPlayEntry => ({
    id: instance.id,
    instanceId: instance.id,
    name: instance.name,
    icon: instance.icon_url,
    description: LOADER_NAMES[instance.loader.kind],
  }));
  return [...recentEntries(plays, instances, now), ...own];
}

export type QuickPlayView = "grid" | "list";

export function readView(): QuickPlayView {
  return readStoredText(VIEW_KEY) === "grid" ? "grid" : "list";
}

export function storeView(view: QuickPlayView): void {
  writeStoredText(VIEW_KEY, view);
}

export function parseLimit(stored: string | null): number {
  if (stored === null || !/^\d+$/.test(stored)) return DEFAULT_LIMIT;
  const limit = Number(stored);
  return limit >= 1 && limit <= MOST_ENTRIES ? limit : DEFAULT_LIMIT;
}

export function readLimit(key = LIMIT_KEY): number {
  return parseLimit(readStoredText(key));
}

export function storeLimit(limit: number, key = LIMIT_KEY): void {
  writeStoredText(key, String(limit));
}

interface VisibleCount {
  total: number;
  minimum: number;
  /** Whole rows only. */
  shown: number;
}

export function visibleCount(entries: number, columns: number, limit: number): VisibleCount {
  const total = Math.min(MOST_ENTRIES, entries);
  const minimum = Math.min(columns, total);
  const shown = Math.min(Math.ceil(limit / columns) * columns, total);
  return { total, minimum, shown };
}

export function clampLimit(limit: number, { minimum, total }: VisibleCount): number {
  return Math.max(minimum, Math.min(total, limit));
}
