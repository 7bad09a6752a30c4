/**
 * Which catalogue projects an instance holds. Browsing asks often, so a cheap fingerprint decides when the inventory
 * is read again, and files of unknown origin are looked up at Modrinth at most every five minutes.
 */
import { useEffect, useState } from "react";
import { invokeCommand, type ContentKind, type ContentMembership, type ProjectType } from "../bridge";
import { ExpiringCache } from "../lib/expiringCache";
import { onPageEvent } from "../lib/pageEvents";
import { MINUTE } from "../lib/time";

interface Membership {
  projects: ReadonlySet<string>;
  /** Empty when the set is complete. */
  error: string;
}

interface Inventory extends ContentMembership {
  stamp: string;
  identification: ExpiringCache<ReadonlySet<string>>;
}

interface Entry {
  check?: Promise<Inventory>;
  inventory?: Inventory;
  lastComplete?: Membership;
}

const EMPTY: Membership = { projects: new Set(), error: "" };
const CAPACITY = 64;

const entries = new Map<string, Entry>();

// Registered on load and so before any reader's listener: a read that the same event starts must find nothing old.
onPageEvent("velmor-mods-changed", (id) => {
  for (const key of entries.keys()) {
    if (key.startsWith(`${id}:`)) entries.delete(key);
  }
});

function entryFor(key: string): Entry {
  const entry = entries.get(key) ?? {};
  entries.set(key, entry);
  const [oldest] = entries.keys();
  if (oldest && entries.size > CAPACITY) entries.delete(oldest);
  return entry;
}

async function currentInventory(entry: Entry, id: string, kind: ContentKind): Promise<Inventory> {
  const stamp = await invokeCommand("content_membership_stamp", { id, kind });
  if (entry.inventory?.stamp === stamp) return entry.inventory;
  const membership = await invokeCommand("content_membership", { id, kind });
  entry.lastComplete = undefined;
  entry.inventory = { ...membership, stamp, identification: new ExpiringCache(5 * MINUTE) };
  return entry.inventory;
}

async function identify({ projects, hashes }: Inventory): Promise<ReadonlySet<string>> {
  const found = hashes.length > 0 ? await invokeCommand("identify_modrinth_projects", { hashes }) : {};
  return new Set([...projects, ...Object.values(found)]);
}

/** Never rejects: on failure it answers the last complete set with an error text. */
export async function readMembership(id: string, kind: ProjectType): Promise<Membership> {
  if (kind === "modpack") return EMPTY;
  const entry = entryFor(`${id}:${kind}`);
  try {
    entry.check ??= currentInventory(entry, id, kind).finally(() => (entry.check = undefined));
    const inventory = await entry.check;
    const projects = await inventory.identification.get(inventory.stamp, () => identify(inventory));
    const membership = { projects, error: "" };
    if (entry.inventory === inventory) entry.lastComplete = membership;
    return membership;
  } catch {
    return { ...(entry.lastComplete ?? EMPTY), error: "Some installed content could not be identified." };
  }
}

/** The last complete value under "{instance id}:{kind}". */
function peekMembership(key: string): Membership | undefined {
  return entries.get(key)?.lastComplete;
}

export function useMembership(
  id: string | null | undefined,
  native: boolean,
  kind: ProjectType = "mod",
): Membership & { loading: boolean } {
  const key = id && native && kind !== "modpack" ? `${id}:${kind}` : null;
  const [read, setRead] = useState<{ key: string; membership: Membership }>();
  const [reading, setReading] = useState(false);

  useEffect(() => {
    if (!id || !key) return;
    let newest = 0;
    const refresh = async () => {
      const mine = ++newest;
      setReading(true);
      const membership = await readMembership(id, kind);
      if (mine !== newest) return;
      setRead({ key, membership });
      setReading(false);
    };
    void refresh();
    const stopListening = onPageEvent("velmor-mods-changed", (changed) => {
      if (changed === id) void refresh();
    });
    return () => {
      newest++;
      stopListening();
    };
  }, [id, kind, key]);

  if (!key) return { ...EMPTY, loading: false };
  const cached = peekMembership(key);
  if (read?.key !== key) return { ...(cached ?? EMPTY), loading: !cached };
  return { ...read.membership, loading: reading && !cached && !read.membership.error };
}
