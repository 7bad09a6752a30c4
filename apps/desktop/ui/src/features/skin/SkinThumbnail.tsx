/** A still picture of a library skin, taken by the screen's studio. */
import { useEffect, useRef, useState } from "react";
import type { SkinView } from "../../bridge";
import { FlatSkinPreview } from "./FlatSkinPreview";
import type { SkinStudio } from "./skinStudio";
import "./skin.css";

interface SkinThumbnailProps {
  skin: SkinView;
  name: string;
  studio: SkinStudio;
}

export function SkinThumbnail({ skin, name, studio }: SkinThumbnailProps) {
  const { url, model } = skin;
  const canvas = useRef<HTMLCanvasElement>(null);
  const [failed, setFailed] = useState<SkinView | null>(null);

  useEffect(() => {
    if (!canvas.current) return;
    const load = new AbortController();
    setFailed(null);
    studio.draw({ url, model }, canvas.current, load.signal).catch(() => {
      if (!load.signal.aborted) setFailed({ url, model });
    });
    return () => load.abort();
  }, [studio, url, model]);

  if (failed?.url === url && failed.model === model) return <FlatSkinPreview skin={skin} name={name} thumbnail />;
  return (
    <span className="wardrobe-skin-thumbnail" aria-hidden="true">
      <canvas ref={canvas} width={192} height={264} />
    </span>
  );
}
