/** The large, animated figure that the player can turn. Falls back to a flat picture when 3-D fails. */
import { useEffect, useId, useRef, useState } from "react";
import type { SkinView } from "../../bridge";
import { FlatSkinPreview } from "./FlatSkinPreview";
import { DEFAULT_YAW } from "./rotation";
import { SkinStage, type StageState } from "./skinStage";
import { useRotation } from "./useRotation";
import "./skin.css";

interface SkinViewerProps {
  skin: SkinView;
  name: string;
  capeUrl?: string | null;
  /** The wardrobe always starts at the default angle and leaves the remembered one alone. */
  wardrobe?: boolean;
}

let rememberedYaw = DEFAULT_YAW;

export function SkinViewer({ skin, name, capeUrl, wardrobe = false }: SkinViewerProps) {
  const { url, model } = skin;
  const [state, setState] = useState<StageState>("loading");
  const [stage] = useState(() => new SkinStage(wardrobe ? DEFAULT_YAW : rememberedYaw, setState));
  const slider = useRef<HTMLDivElement>(null);
  const hintId = useId();
  const ready = state === "ready";

  const { degrees, handlers } = useRotation(stage, ready, (yaw) => {
    if (!wardrobe) rememberedYaw = yaw;
    stage.turnTo(yaw);
  });

  useEffect(() => {
    const load = new AbortController();
    if (slider.current) void stage.showSkin(slider.current, { url, model }, load.signal);
    return () => load.abort();
  }, [stage, url, model]);

  useEffect(() => {
    const load = new AbortController();
    void stage.showCape(capeUrl, load.signal);
    return () => load.abort();
  }, [stage, capeUrl]);

  useEffect(() => () => stage.close(), [stage]);

  return (
    <>
      {state === "fallback" && <FlatSkinPreview skin={skin} name={name} />}
      <div className="player-skin player-skin-3d" hidden={state === "fallback"} aria-busy={state === "loading"}>
        <div
          ref={slider}
          className="skin-rotation"
          role="slider"
          tabIndex={ready ? 0 : -1}
          aria-label={`${name}’s skin rotation`}
          aria-orientation="horizontal"
          aria-valuemin={0}
          aria-valuemax={360}
          aria-valuenow={degrees}
          aria-valuetext={`${degrees} degrees`}
          aria-describedby={hintId}
          data-ready={ready || undefined}
          {...handlers}
        />
        <span id={hintId} className="sr-only">
          Drag to rotate. Use arrow keys to turn and Home to reset.
        </span>
        {state === "loading" && (
          <span className="skin-loading" role="status">
            Loading skin
          </span>
        )}
      </div>
    </>
  );
}
