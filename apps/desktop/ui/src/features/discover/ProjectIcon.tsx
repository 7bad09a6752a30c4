// A project's icon, once it has loaded from a catalogue's own host; until then, or without one, its initials.
import { useState } from "react";
import { allowedImageAddress, isImagePreloaded, preloadImage } from "../../lib/imageAddress";
import { ignoreFailure } from "../../lib/promises";
import { useLiveEffect } from "../../lib/useLiveEffect";
import type { Hit } from "../../stores/catalogue";

export function ProjectIcon({ hit, size = "row" }: { hit: Pick<Hit, "icon_url" | "title">; size?: "row" | "large" }) {
  const address = allowedImageAddress(hit.icon_url);
  const [ready, setReady] = useState(() => (address ? isImagePreloaded(address) : false));

  useLiveEffect(
    (live) => {
      if (!address) return;
      setReady(isImagePreloaded(address));
      preloadImage(address)
        .then(() => live() && setReady(true))
        .catch(ignoreFailure);
    },
    [address],
  );

  return (
    <span className="project-icon" data-size={size} aria-hidden>
      {address && ready ? (
        <img src={address} alt="" referrerPolicy="no-referrer" draggable={false} />
      ) : (
        <span className="project-initials">{hit.title.slice(0, 2).toUpperCase()}</span>
      )}
    </span>
  );
}
