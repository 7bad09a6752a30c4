// The library as the wardrobe holds it: the saved skins and which published texture is which of them. Only the latest
// of overlapping reads is applied.
import { useRef, useState, type Dispatch, type SetStateAction } from "react";
import { onPageEvent } from "../../lib/pageEvents";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { listSavedSkins, readImportedTextures, type SavedSkin } from "../../stores/skinLibrary";

interface SavedSkins {
  skins: SavedSkin[];
  textures: Map<string, string>;
  failed: boolean;
  setSkins: Dispatch<SetStateAction<SavedSkin[]>>;
  setTextures: Dispatch<SetStateAction<Map<string, string>>>;
  setFailed: (failed: boolean) => void;
}

export function useSavedSkins(): SavedSkins {
  const [skins, setSkins] = useState<SavedSkin[]>([]);
  const [textures, setTextures] = useState(() => new Map<string, string>());
  const [failed, setFailed] = useState(false);
  const latest = useRef(0);

  useLiveEffect((live) => {
    async function load() {
      const read = ++latest.current;
      try {
        const [list, map] = await Promise.all([listSavedSkins(), readImportedTextures()]);
        if (!live() || read !== latest.current) return;
        setSkins(list);
        setTextures(map);
        setFailed(false);
      } catch {
        if (live() && read === latest.current) setFailed(true);
      }
    }
    void load();
    const stop = onPageEvent("velmor-skin-library-changed", () => void load());
    return stop;
  }, []);

  return { skins, textures, failed, setSkins, setTextures, setFailed };
}
