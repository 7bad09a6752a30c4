// Pictures of instances and projects. Their addresses come from outside, so only allowed hosts are ever asked.
import { useState, type ComponentProps, type ReactNode } from "react";
import { allowedImageAddress } from "../lib/imageAddress";
import { classNames } from "./classNames";
import { ActionIcon, type ActionIconName } from "./icons/ActionIcon";
import { AssetIcon } from "./icons/AssetIcon";
import "./Artwork.css";

const scenes = Object.values(
  import.meta.glob<string>("../assets/scenes/*.svg", { eager: true, import: "default", query: "?raster" }),
);

/** Shows `src`, or the children when it is missing, not allowed or fails to load. */
export function InstanceArtwork({ src, children }: { src?: string | null; children?: ReactNode }) {
  const [failed, setFailed] = useState<string>();
  const address = allowedImageAddress(src);
  if (!address || address === failed) return children;
  return (
    <img
      className="instance-artwork"
      src={address}
      alt=""
      draggable={false}
      decoding="async"
      referrerPolicy="no-referrer"
      onError={() => setFailed(address)}
    />
  );
}

function sceneOf(id: string): string | undefined {
  const sum = [...id].reduce((total, character) => total + character.charCodeAt(0), 0);
  return scenes[sum % scenes.length];
}

interface InstanceIconProps {
  id: string;
  src?: string | null;
  /** In pixels; without it the icon is as wide as its container. */
  size?: number;
}

/** An instance's icon. One that has none gets a landscape, always the same, so that players can tell them apart. */
export function InstanceIcon({ id, src, size }: InstanceIconProps) {
  return (
    <span className="instance-icon" style={{ width: size }} aria-hidden>
      <InstanceArtwork src={src}>
        <img className="instance-artwork" src={sceneOf(id)} alt="" draggable={false} />
      </InstanceArtwork>
    </span>
  );
}

interface InstanceMarkProps extends ComponentProps<"span"> {
  src?: string | null;
  /** Shown where there is no picture. */
  glyph: ReactNode;
}

/** A small picture of an instance beside its name. Its size and corners are its owner's. */
export function InstanceMark({ src, glyph, className, ...props }: InstanceMarkProps) {
  return (
    <span className={classNames("instance-mark", className)} {...props}>
      <InstanceArtwork src={src}>{glyph}</InstanceArtwork>
    </span>
  );
}

interface ActivityArtProps {
  src?: string | null;
  fallback?: ActionIconName;
  badge?: "download" | "error";
}

export function ActivityArt({ src, fallback = "cube", badge }: ActivityArtProps) {
  return (
    <span className="activity-art" aria-hidden>
      <InstanceArtwork src={src}>
        <ActionIcon name={fallback} />
      </InstanceArtwork>
      {badge && (
        <span className="activity-art-badge" data-kind={badge}>
          {badge === "download" ? <ActionIcon name="download" size={10} /> : <AssetIcon asset="error" size={12} />}
        </span>
      )}
    </span>
  );
}
