/** A skin's front on a 2-D canvas: what stands in wherever the 3-D figure cannot be drawn. */
import { useEffect, useRef, useState } from "react";
import type { SkinView } from "../../bridge";
import { drawSkinFront } from "./flatFront";
import { loadSkinImage } from "./images";
import "./skin.css";

interface FlatSkinPreviewProps {
  skin: SkinView;
  name: string;
  thumbnail?: boolean;
}

export function FlatSkinPreview({ skin: { url, model }, name, thumbnail = false }: FlatSkinPreviewProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [state, setState] = useState<"loading" | "ready" | "error">("loading");
  const [retries, setRetries] = useState(0);

  useEffect(() => {
    const load = new AbortController();
    setState("loading");
    loadSkinImage(url, load.signal)
      .then((image) => {
        if (canvas.current) drawSkinFront(canvas.current, image, model);
        setState("ready");
      })
      .catch(() => {
        if (!load.signal.aborted) setState("error");
      });
    return () => load.abort();
  }, [url, model, retries]);

  if (thumbnail) {
    return (
      <span className="wardrobe-skin-thumbnail" aria-hidden="true">
        <canvas ref={canvas} className="wardrobe-flat-thumbnail" width={48} height={96} hidden={state !== "ready"} />
        {state === "error" && "Preview unavailable"}
      </span>
    );
  }

  return (
    <div className="player-skin" aria-busy={state === "loading"}>
      <canvas
        ref={canvas}
        width={192}
        height={384}
        role="img"
        aria-label={`${name}’s Minecraft skin, front view`}
        hidden={state !== "ready"}
      />
      {state === "loading" && <span role="status">Loading your skin…</span>}
      {state === "error" && (
        <>
          <span role="status">Couldn’t load your skin.</span>
          <button type="button" className="text-button" onClick={() => setRetries(retries + 1)}>
            Retry skin
          </button>
        </>
      )}
    </div>
  );
}
