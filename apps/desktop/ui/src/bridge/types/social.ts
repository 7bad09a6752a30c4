/** Friends and presence. */
import type { Player } from "./accounts";
import type { Command } from "./command";

export type PresenceStatus = "online" | "busy" | "invisible";

export interface Privacy {
  visible: boolean;
  requests: boolean;
}

export interface PlayingPack {
  name: string;
  icon_url: string | null;
}

export interface Contact extends Player {
  online: boolean;
  busy: boolean;
  playing?: { modpack: PlayingPack | null };
  playing_seconds?: number;
}

export interface SocialSnapshot {
  privacy: Privacy;
  availability: PresenceStatus | null;
  friends: Contact[];
  incoming: Player[];
  outgoing: Player[];
  blocked: Player[];
  online: number;
}

export type SocialAction =
  | { type: "request"; name: string }
  | { type: "accept" | "decline" | "cancel" | "remove" | "block" | "unblock"; player: string }
  | ({ type: "privacy" } & Privacy)
  | { type: "set_availability"; status: PresenceStatus };

export interface SocialCommands {
  social_count: Command<void, number>;
  social_snapshot: Command<{ account: string }, SocialSnapshot>;
  social_change: Command<{ account: string; action: SocialAction }>;
}
