/** What the design preview shows in place of the program's data. */
import miner from "../assets/heads/miner.svg";
import mystic from "../assets/heads/mystic.svg";
import ranger from "../assets/heads/ranger.svg";
import sailor from "../assets/heads/sailor.svg";
import type { GameVersion, Instance, RecentPlay } from "../bridge";

export const SAMPLE_INSTANCES: Pick<Instance, "id" | "name" | "game_version" | "loader" | "icon_url">[] = [
  { id: "preview-1", name: "Survival", game_version: "1.21.4", loader: { kind: "vanilla" } },
  { id: "preview-2", name: "Skyward Isles", game_version: "1.21.1", loader: { kind: "fabric", version: "0.16.9" } },
  { id: "preview-3", name: "Gears and Steam", game_version: "1.20.1", loader: { kind: "forge", version: "47.3.0" } },
  { id: "preview-4", name: "Deep Dark", game_version: "1.21.1", loader: { kind: "neoforge", version: "21.1.77" } },
  { id: "preview-5", name: "Creative Plots", game_version: "1.21.4", loader: { kind: "fabric", version: "0.16.9" } },
  { id: "preview-6", name: "Old Times", game_version: "1.8.9", loader: { kind: "vanilla" } },
];

export const SAMPLE_RECENT_PLAYS: RecentPlay[] = [
  {
    kind: "singleplayer",
    id: "preview-world",
    instance_id: "preview-1",
    game_version: "1.21.4",
    target: "Hearthside",
    name: "Hearthside",
    last_played: "2026-01-01T18:00:00Z",
    icon: null,
  },
  {
    kind: "multiplayer",
    id: "preview-server",
    instance_id: "preview-2",
    game_version: "1.21.1",
    target: "isles.example.net",
    name: "Skyward Isles Network",
    last_played: "2025-12-30T20:00:00Z",
    icon: null,
  },
];

export const SAMPLE_ACCOUNTS = [
  { uuid: "preview-miner", name: "CopperPick", previewAvatar: miner },
  { uuid: "preview-ranger", name: "Fernwalker", previewAvatar: ranger },
  { uuid: "preview-sailor", name: "Tidewater", previewAvatar: sailor },
  { uuid: "preview-mystic", name: "Amethysta", previewAvatar: mystic },
];

const sampleVersion = (id: string, kind = "release"): GameVersion => ({ id, kind, url: "", sha1: "" });

/** Newest first, as the manifest lists them, with the snapshot that it always holds too. */
export const SAMPLE_GAME_VERSIONS: GameVersion[] = [
  sampleVersion("25w14a", "snapshot"),
  sampleVersion("1.21.4"),
  sampleVersion("1.21.1"),
  sampleVersion("1.20.1"),
  sampleVersion("1.8.9"),
];
