// One screenshot as a picture. The grid asks for the small preview lazily; the viewer asks for the file itself and keeps
// the preview underneath until the file has arrived, so a large picture never shows as an empty frame.
import { useCallback, useState } from "react";
import { screenshotAddress } from "../../bridge";
import { AssetIcon } from "../../components/icons/AssetIcon";
import type { Shot } from "./gallery";

type PictureState = "loading" | "ready" | "failed";

function Picture({ shot, view }: { shot: Shot; view: "preview" | "full" }) {
  const [state, setState] = useState<PictureState>("loading");
  // A picture the browser already holds is complete before React could listen for its load.
  const noticeCached = useCallback((image: HTMLImageElement | null) => {
    if (image?.complete && image.naturalWidth > 0) setState("ready");
  }, []);
  if (state === "failed") {
    return (
      <span className="shot-unavailable" role="img" aria-label="Image unavailable">
        <AssetIcon asset="image" size={22} />
      </span>
    );
  }
  return (
    <img
      className="shot-picture"
      data-state={state}
      data-view={view}
      src={screenshotAddress(shot, view)}
      alt=""
      draggable={false}
      decoding="async"
      loading={view === "full" ? "eager" : "lazy"}
      ref={noticeCached}
      onLoad={() => setState("ready")}
      onError={() => setState("failed")}
    />
  );
}

/** A new file under the same name is a new picture: its element starts again. */
export function ShotPicture({ shot, view = "preview" }: { shot: Shot; view?: "preview" | "full" }) {
  const version = `${shot.id}:${shot.modified}-${shot.size}`;
  if (view === "preview") return <Picture key={version} shot={shot} view="preview" />;
  return (
    <span className="shot-full">
      <Picture key={`${version}:preview`} shot={shot} view="preview" />
      <Picture key={version} shot={shot} view="full" />
    </span>
  );
}
