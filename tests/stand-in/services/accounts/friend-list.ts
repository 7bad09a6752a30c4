/** One player's friends, requests and privacy on the backend. It starts well filled, so that the screens look alive. */
import type { Player, PlayerName, Players } from "./players";
import { demand } from "./tokens";

export type Playing = { modpack: { name: string; icon_url: string | null } | null };

export type Action =
  | { type: "request"; name: string }
  | { type: "accept" | "decline" | "cancel" | "remove" | "block" | "unblock"; player: string }
  | { type: "privacy"; visible: boolean; requests: boolean }
  | { type: "set_availability"; status: string };

type Relation = "friends" | "incoming" | "outgoing" | "blocked";

const FIRST_RELATIONS: [PlayerName, Relation][] = [
  ["Aspen_Vale", "friends"],
  ["JuniperFox", "friends"],
  ["MossyLantern", "friends"],
  ["EmberQuill", "friends"],
  ["TidalOtter", "friends"],
  ["Slate_Heron", "friends"],
  ["PebbleMoth", "incoming"],
  ["Fernwhistle", "outgoing"],
];

const DOINGS: Record<string, object> = {
  JuniperFox: { online: true, playing: { modpack: { name: "Skyward Isles", icon_url: null } }, playing_seconds: 4380 },
  MossyLantern: { online: true, playing: { modpack: null }, playing_seconds: 720 },
  EmberQuill: { online: true, busy: true },
  TidalOtter: { online: true },
};

/** The relation that each action ends; blocking ends any. */
const ENDS = { accept: "incoming", decline: "incoming", cancel: "outgoing", remove: "friends", unblock: "blocked" };

export class FriendList {
  private privacy = { visible: true, requests: true };
  private availability = "online";
  private readonly relations = new Map<Player, Relation>();

  constructor(
    private readonly owner: Player,
    private readonly players: Players,
  ) {
    for (const [name, relation] of FIRST_RELATIONS) this.relations.set(players.named(name), relation);
    this.relations.delete(owner);
  }

  snapshot() {
    const listed = (relation: Relation) =>
      [...this.relations].filter(([, each]) => each === relation).map(([{ id, name }]) => ({ id, name }));
    return {
      privacy: this.privacy,
      availability: this.availability,
      friends: listed("friends").map((friend) => ({ ...friend, online: false, busy: false, ...DOINGS[friend.name] })),
      incoming: listed("incoming"),
      outgoing: listed("outgoing"),
      blocked: listed("blocked"),
    };
  }

  apply(action: Action): void {
    if (action.type === "privacy") {
      this.privacy = { visible: action.visible, requests: action.requests };
      return;
    }
    if (action.type === "set_availability") {
      this.availability = action.status;
      return;
    }

    const other = this.players.find(action.type === "request" ? action.name : action.player);
    demand(other && other !== this.owner, "no such player");
    const relation = this.relations.get(other);
    if (action.type === "request") {
      this.relations.set(other, relation === "incoming" ? "friends" : (relation ?? "outgoing"));
    } else if (action.type === "block") {
      this.relations.set(other, "blocked");
    } else {
      demand(relation === ENDS[action.type], `nothing to ${action.type}`);
      this.relations.delete(other);
      if (action.type === "accept") this.relations.set(other, "friends");
    }
  }
}
