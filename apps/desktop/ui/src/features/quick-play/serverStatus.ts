/**
 * What the servers of Quick Play last answered. Pinging costs the program a connection, so a card asks only while it
 * is in view, and all cards of one server share one answer.
 */
import { useEffect, useState, type RefObject } from "react";
import { invokeCommand, isDesktopShell, type ServerStatus } from "../../bridge";
import { startPoller } from "../../lib/poller";
import { SECOND } from "../../lib/time";

const CAPACITY = 64;
const INTERVAL = 30 * SECOND;

/** By recent destination; a full map gives up the entry stored first, whatever was updated since. */
export class ServerStatusCache {
  readonly #statuses = new Map<string, ServerStatus>();
  readonly #listeners = new Set<(id: string) => void>();

  get(id: string): ServerStatus | undefined {
    return this.#statuses.get(id);
  }

  /** An answer older than the one held is dropped: two cards of a server may ask at once. */
  offer(id: string, status: ServerStatus): ServerStatus {
    const held = this.#statuses.get(id);
    if (held && held.checked_at > status.checked_at) return held;
    if (!held && this.#statuses.size >= CAPACITY) {
      const [oldest] = this.#statuses.keys();
      if (oldest !== undefined) this.#statuses.delete(oldest);
    }
    this.#statuses.set(id, status);
    for (const listener of this.#listeners) listener(id);
    return status;
  }

  subscribe(listener: (id: string) => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }
}

const serverStatuses = new ServerStatusCache();

/** A failed ping says the server is down, but keeps what was known of its look. */
function unavailableStatus(held: ServerStatus | undefined, now: number): ServerStatus {
  return {
    available: false,
    players: null,
    maximum: null,
    icon: held?.icon ?? null,
    description: held?.description ?? null,
    checked_at: now,
  };
}

function useInView(card: RefObject<Element | null>): boolean {
  const [inView, setInView] = useState(false);
  useEffect(() => {
    const element = card.current;
    if (!element || typeof IntersectionObserver === "undefined") return;
    const watching = new IntersectionObserver(([entry]) => setInView(entry?.isIntersecting ?? false));
    watching.observe(element);
    return () => watching.disconnect();
  }, [card]);
  return inView;
}

export function useServerStatus(id: string | undefined, card: RefObject<Element | null>): ServerStatus | undefined {
  const [, setVersion] = useState(0);
  const inView = useInView(card);

  useEffect(() => {
    if (!id) return;
    return serverStatuses.subscribe((changed) => changed === id && setVersion((version) => version + 1));
  }, [id]);

  useEffect(() => {
    if (!id || !inView || !isDesktopShell()) return;
    const poller = startPoller(
      async (isActive) => {
        if (document.hidden) return true;
        try {
          const status = await invokeCommand("server_status", { id });
          if (isActive()) serverStatuses.offer(id, status);
          return true;
        } catch {
          if (isActive()) serverStatuses.offer(id, unavailableStatus(serverStatuses.get(id), Date.now()));
          return false;
        }
      },
      INTERVAL,
      INTERVAL,
    );
    return poller.stop;
  }, [id, inView]);

  return id ? serverStatuses.get(id) : undefined;
}
