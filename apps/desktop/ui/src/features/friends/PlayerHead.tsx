// A player's face from their published skin, or one of the launcher's default faces. Heads ask only while on screen,
// and share one page-wide cache, so a long list costs each player one lookup.
import { useEffect, useRef, useState } from "react";
import { invokeCommand } from "../../bridge";
import { preloadImage } from "../../lib/imageAddress";
import { MINUTE } from "../../lib/time";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { AccountAvatar } from "../account/AccountAvatar";
import defaultFaces from "../skin/art/default-faces.png?inline";
import { DEFAULT_FACES, defaultFaceIndex } from "./roster";

const LARGEST_CACHE = 512;
const FOUND_FOR = 30 * MINUTE;
const MISSING_FOR = 2 * MINUTE;

interface CachedSkin {
  url: string | null;
  expires: number;
}

/** Oldest first: a map keeps the order of insertion. */
const skins = new Map<string, CachedSkin>();
const asking = new Map<string, Promise<CachedSkin>>();

function remember(id: string, url: string | null, lifetime: number): CachedSkin {
  const entry = { url, expires: performance.now() + lifetime };
  skins.delete(id);
  skins.set(id, entry);
  if (skins.size > LARGEST_CACHE) skins.delete(skins.keys().next().value as string);
  return entry;
}

function skinOf(id: string): Promise<CachedSkin> {
  const fresh = skins.get(id);
  if (fresh && fresh.expires > performance.now()) return Promise.resolve(fresh);
  let lookup = asking.get(id);
  if (!lookup) {
    lookup = (async () => {
      try {
        const skin = await invokeCommand("player_skin", { id });
        if (!skin) return remember(id, null, MISSING_FOR);
        await preloadImage(skin.url);
        return remember(id, skin.url, FOUND_FOR);
      } catch {
        return remember(id, skins.get(id)?.url ?? null, MISSING_FOR);
      } finally {
        asking.delete(id);
      }
    })();
    asking.set(id, lookup);
  }
  return lookup;
}

export function PlayerHead({ id }: { id: string }) {
  const element = useRef<HTMLSpanElement>(null);
  const [url, setUrl] = useState<string | null>(() => skins.get(id)?.url ?? null);
  const [visible, setVisible] = useState(false);

  useEffect(() => {
    const observer = new IntersectionObserver(([entry]) => setVisible(entry?.isIntersecting ?? false));
    if (element.current) observer.observe(element.current);
    return () => observer.disconnect();
  }, []);

  useLiveEffect(
    (live) => {
      if (!visible) return;
      let timer: ReturnType<typeof setTimeout> | undefined;
      const ask = () =>
        void skinOf(id).then((entry) => {
          if (!live()) return;
          setUrl(entry.url);
          timer = setTimeout(ask, Math.max(entry.expires - performance.now(), 1000));
        });
      ask();
      return () => clearTimeout(timer);
    },
    [id, visible],
  );

  const face = defaultFaceIndex(id);
  return (
    <span ref={element} className="player-head" data-face={url ? "skin" : "default"} aria-hidden>
      {url ? (
        <AccountAvatar skinUrl={url} />
      ) : (
        <span
          className="player-head-default"
          style={{
            backgroundImage: `url("${defaultFaces}")`,
            backgroundPosition: `${(face * 100) / (DEFAULT_FACES - 1)}% 0`,
          }}
        />
      )}
    </span>
  );
}
