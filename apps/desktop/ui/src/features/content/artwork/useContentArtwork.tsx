// The pictures of a list, as a screen shows them: whatever is known at once, the rest as it arrives.
import { useEffect, useState } from "react";
import type { ContentKind } from "../../../bridge";
import { ActionIcon } from "../../../components/icons/ActionIcon";
import { artworkKey, contentArtwork, fileAccess, type ArtworkItem } from "./contentArtwork";
import "./artwork.css";

export type ArtworkMap = Record<string, string | null | undefined>;

export function useContentArtwork(
  instance: string,
  items: readonly ArtworkItem[],
  kind: ContentKind = "mod",
): ArtworkMap {
  const identity = JSON.stringify([instance, kind, items]);
  const [shown, setShown] = useState<{ identity?: string; map: ArtworkMap }>({ map: {} });

  useEffect(() => {
    let live = true;
    const map: ArtworkMap = {};
    for (const item of items) {
      const key = artworkKey(instance, kind, item.key);
      map[item.key] = contentArtwork.peekArtwork(key) ?? shown.map[item.key];
    }
    setShown({ identity, map });
    for (const item of items) {
      const key = artworkKey(instance, kind, item.key);
      if (contentArtwork.peekArtwork(key) !== undefined) continue;
      const load = item.filename
        ? contentArtwork.loadArtwork(key, item, fileAccess(instance, kind, item.filename))
        : item.project
          ? contentArtwork.loadProjectArtwork(key, item.project)
          : undefined;
      load?.then(
        (picture) => live && setShown((previous) => ({ ...previous, map: { ...previous.map, [item.key]: picture } })),
        () => undefined,
      );
    }
    return () => {
      live = false;
    };
  }, [identity]);

  return shown.map;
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
    <ul className="dependency-list plain-list">
      {items.map((item) => (
        <li key={item.id}>
          <ModArt src={item.artwork ? pictures[item.artwork.key] : undefined} />
          {item.name}
        </li>
      ))}
    </ul>
  );
}
