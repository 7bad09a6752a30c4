// The pictures of a list, as a screen shows them: whatever is known at once, the rest as it arrives.
import { useState } from "react";
import { useLiveEffect } from "../../../lib/useLiveEffect";
import type { ContentKind } from "../../../bridge";
import { ActionIcon } from "../../../components/icons/ActionIcon";
import { artworkKey, contentArtwork, fileAccess, type ArtworkItem } from "./contentArtwork";
import "./artwork.css";

type ArtworkMap = Record<string, string | null | undefined>;

export function useContentArtwork(
  instance: string,
  items: readonly ArtworkItem[],
  kind: ContentKind = "mod",
): ArtworkMap {
  const identity = JSON.stringify([instance, kind, items]);
  // Only what arrived after the screen asked, by artwork key, so that another instance's picture never stands in for
  // an item of the same name; the rest is read from the cache as the screen renders.
  const [arrived, setArrived] = useState<ArtworkMap>({});

  useLiveEffect(
    (live) => {
      // A scrolled list asks for many pictures at once: their arrivals are shown together, one render a frame.
      let batch: ArtworkMap | undefined;
      let frame = 0;
      const flush = () => {
        frame = 0;
        const pictures = batch!;
        batch = undefined;
        setArrived((previous) => ({ ...previous, ...pictures }));
      };
      for (const item of items) {
        const key = artworkKey(instance, kind, item.key);
        if (contentArtwork.peekArtwork(key) !== undefined) continue;
        const load = item.filename
          ? contentArtwork.loadArtwork(key, item, fileAccess(instance, kind, item.filename))
          : item.project
            ? contentArtwork.loadProjectArtwork(key, item.project)
            : undefined;
        load?.then(
          (picture) => {
            if (!live()) return;
            (batch ??= {})[key] = picture;
            frame ||= requestAnimationFrame(flush);
          },
          () => undefined,
        );
      }
      return () => cancelAnimationFrame(frame);
    },
    [identity],
  );

  const map: ArtworkMap = {};
  for (const item of items) {
    const key = artworkKey(instance, kind, item.key);
    map[item.key] = contentArtwork.peekArtwork(key) ?? arrived[key];
  }
  return map;
}

export function ModArt({ src }: { src?: string | null }) {
  const [failed, setFailed] = useState<string>();
  const showing = src && failed !== src;
  return (
    <span className="mod-art" aria-hidden>
      <span className="mod-art-glyph" data-hidden={showing || undefined}>
        <ActionIcon name="cube" size={20} />
      </span>
      {showing && <img src={src} alt="" draggable={false} onError={() => setFailed(src)} />}
    </span>
  );
}

export function DependencyList({
  instance,
  kind,
  items,
}: {
  instance: string;
  kind: ContentKind;
  items: readonly { id: string; name: string; artwork?: ArtworkItem }[];
}) {
  const pictures = useContentArtwork(
    instance,
    items.flatMap((item) => item.artwork ?? []),
    kind,
  );
  return (
    <ul className="dependency-list plain-list row-list">
      {items.map((item) => (
        <li key={item.id}>
          <ModArt src={item.artwork ? pictures[item.artwork.key] : undefined} />
          {item.name}
        </li>
      ))}
    </ul>
  );
}
