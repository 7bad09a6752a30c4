// The friends list as rows: who comes first, what each row says and which actions it offers. Pure, so the panel only
// draws it.
import type { Contact, Player, SocialSnapshot } from "../../bridge";
import { fuzzyFilter } from "../../lib/fuzzyFilter";

export type Relationship = "incoming" | "online" | "offline" | "outgoing" | "blocked";
export type FriendAction = "accept" | "decline" | "cancel" | "remove" | "block" | "unblock";

const RELATIONSHIP_LABELS: Record<Relationship, string> = {
  incoming: "Incoming request",
  online: "Online",
  offline: "Offline",
  outgoing: "Request sent",
  blocked: "Blocked",
};

export const ACTION_LABELS: Record<FriendAction, string> = {
  accept: "Accept",
  decline: "Decline",
  cancel: "Cancel request",
  remove: "Remove friend",
  block: "Block",
  unblock: "Unblock",
};

export const MENU_ITEMS: Record<Relationship, FriendAction[]> = {
  incoming: ["accept", "decline", "block"],
  online: ["remove", "block"],
  offline: ["remove", "block"],
  outgoing: ["cancel"],
  blocked: ["unblock"],
};

/** The one text button that a row shows beside the name. */
export const PRIMARY_ACTIONS: Partial<Record<Relationship, FriendAction>> = { outgoing: "cancel", blocked: "unblock" };

export type Presence = "online" | "busy" | "playing" | "offline";

export interface RosterRow {
  id: string;
  name: string;
  relationship: Relationship;
  contact?: Contact;
  status: string;
  presence?: Presence;
  /** The row's whole name for assistive technology. */
  label: string;
}

function rowOf(player: Player, relationship: Relationship, contact?: Contact): RosterRow {
  const online = contact?.online ?? false;
  const presence: Presence | undefined = !contact
    ? undefined
    : !online
      ? "offline"
      : contact.busy
        ? "busy"
        : contact.playing
          ? "playing"
          : "online";
  const status = presence === "busy" ? "Busy" : presence === "playing" ? "Playing" : RELATIONSHIP_LABELS[relationship];
  const pack = presence === "playing" ? contact?.playing?.modpack?.name : undefined;
  return {
    id: player.id,
    name: player.name,
    relationship,
    contact,
    status,
    presence,
    label: `${player.name}, ${status}${pack ? ` ${pack}` : ""}`,
  };
}

export function rosterRows(snapshot: SocialSnapshot, search: string): RosterRow[] {
  const friends = [
    ...snapshot.friends.filter(({ online }) => online),
    ...snapshot.friends.filter(({ online }) => !online),
  ];
  const rows = [
    ...snapshot.incoming.map((player) => rowOf(player, "incoming")),
    ...friends.map((friend) => rowOf(friend, friend.online ? "online" : "offline", friend)),
    ...snapshot.outgoing.map((player) => rowOf(player, "outgoing")),
    ...snapshot.blocked.map((player) => rowOf(player, "blocked")),
  ];
  return fuzzyFilter(rows, search, () => "");
}

/** The player directory takes 1 to 16 letters, digits and underscores. */
export const USERNAME = /^[a-z0-9_]{1,16}$/;

type LookupStanding = "You" | "Friends" | "Blocked" | "Pending" | "Submitted" | "incoming" | "add";

export function lookupStanding(
  found: Player,
  snapshot: SocialSnapshot | undefined,
  ownId: string | undefined,
  submitted: boolean,
): LookupStanding {
  const plain = (id: string) => id.replaceAll("-", "").toLowerCase();
  const same = ({ id }: Player) => plain(id) === plain(found.id);
  if (ownId && plain(ownId) === plain(found.id)) return "You";
  if (snapshot?.friends.some(same)) return "Friends";
  if (snapshot?.blocked.some(same)) return "Blocked";
  if (snapshot?.outgoing.some(same)) return "Pending";
  const incoming = snapshot?.incoming.some(same) ?? false;
  if (submitted && !incoming) return "Submitted";
  return incoming ? "incoming" : "add";
}

export const DEFAULT_FACES = 18;

/** One of the default faces, always the same for a player: the id's 32-bit chunks folded together. */
export function defaultFaceIndex(playerId: string): number {
  const hex = playerId.replaceAll("-", "");
  let folded = 0;
  for (let start = 0; start < hex.length; start += 8) folded ^= Number.parseInt(hex.slice(start, start + 8), 16) | 0;
  return ((folded % DEFAULT_FACES) + DEFAULT_FACES) % DEFAULT_FACES;
}

/** Milliseconds until the shown minute of a running clock changes. */
export function untilNextMinute(seconds: number): number {
  return (60 - (seconds % 60)) * 1000;
}
